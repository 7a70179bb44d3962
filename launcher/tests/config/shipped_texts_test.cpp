// The shipped texts: every key the sources read from the "platform" section is in
// content.tdc with a value of the kind its reader takes, and the texts used as formats keep
// the conversions their callers fill.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/misc_util.h"
#include "shipped_config.h"
#include "source_modules.h"
#include "text_key_scan.h"

using namespace Qt::StringLiterals;
using namespace shipped;
using From = RunTimeKeys::From;

namespace {

// Where the sources read texts by key. See text_key_scan.h.
constexpr TextReader kReaders[] = {
    {nullptr, u"LoadStringW", false, 0, ValueKind::Text},
    {nullptr, u"LoadModuleString", false, 1, ValueKind::Text},
    {nullptr, u"Config::GetWord", false, 0, ValueKind::Word},
    {nullptr, u"Config::GetBool", false, 0, ValueKind::Bool},
    // The windows' text services.
    {nullptr, u"Text", true, 0, ValueKind::Text},
    {nullptr, u"text", true, 0, ValueKind::Text},
    // The add-contact dialogs' texts formatted with a name.
    {nullptr, u"FormatKeyed", false, 0, ValueKind::Text},
    // Functions of one file that hand a key on.
    {u"kernel/contacts/src/presence/contact_folder_mgr.cpp", u"ensure", false, 1, ValueKind::Text},
    {u"kernel/web/src/group_pictures.cpp", u"refuse", false, 0, ValueKind::Text},
    {u"media/camera/capture/src/capture/capture_dlg.cpp", u"ShowError", false, 0, ValueKind::Text},
    {u"misc/agent/src/agents/buddy_msg_agent.cpp", u"FormatText", false, 0, ValueKind::Text},
    {u"misc/agent/src/agents/group_notice_texts.cpp", u"Emit", false, 0, ValueKind::Text},
    {u"misc/agent/src/agents/group_notice_texts.cpp", u"EmitFormatted", false, 0, ValueKind::Text},
    {u"mainwindow/panels/src/buddy/buddy_panel.cpp", u"Add", true, 1, ValueKind::Text},
    {u"mainwindow/panels/src/buddy/buddy_panel.cpp", u"AddPopup", true, 2, ValueKind::Text},
    {u"mainwindow/panels/src/recent/recent_panel.cpp", u"Add", true, 1, ValueKind::Text},
    {u"mainwindow/panels/src/recent/recent_panel.cpp", u"AddPopup", true, 2, ValueKind::Text},
    {u"mainwindow/panels/src/cards/card_texts.cpp", u"text", false, 0, ValueKind::Text},
    {u"mainwindow/panels/src/group/group_panel.cpp", u"entry", false, 1, ValueKind::Text},
    {u"mainwindow/panels/src/info/friend_info_view.cpp", u"text", false, 0, ValueKind::Text},
    {u"mainwindow/panels/src/info/profile_rules.cpp", u"text", false, 0, ValueKind::Text},
    {u"mainwindow/panels/src/list/discuss_list_ctrl.cpp", u"Entry", false, 1, ValueKind::Text},
    {u"mainwindow/panels/src/picker/dlg_group_select.cpp", u"ConfigWord", true, 0, ValueKind::Word},
};

// One text of 23 keys split by commas: 11 of CONTACT_InvestExperience_, 8 of CONTACT_SelStkMode_
// and 4 of CONTACT_OperateStyle_. Adjacent literals are joined into one, so a line that lost its
// last comma would fuse two keys, as in CONTACT_InvestExperience_3CONTACT_InvestExperience_4. Two
// entries of kRunTimeKeys below share it, AddBoxes and BitTexts, so a change here alters what both
// are taken to read.
constexpr const char16_t* kProfileChoices =
    u"CONTACT_InvestExperience_0,CONTACT_InvestExperience_1,CONTACT_InvestExperience_2,CONTACT_InvestExperience_3,"
    u"CONTACT_InvestExperience_4,CONTACT_InvestExperience_5,CONTACT_InvestExperience_6,CONTACT_InvestExperience_7,"
    u"CONTACT_InvestExperience_8,CONTACT_InvestExperience_9,CONTACT_InvestExperience_10,CONTACT_SelStkMode_0,"
    u"CONTACT_SelStkMode_1,CONTACT_SelStkMode_2,CONTACT_SelStkMode_3,CONTACT_SelStkMode_4,CONTACT_SelStkMode_5,"
    u"CONTACT_SelStkMode_6,CONTACT_SelStkMode_7,CONTACT_OperateStyle_0,CONTACT_OperateStyle_1,"
    u"CONTACT_OperateStyle_2,CONTACT_OperateStyle_3";

// Keys that reach a reader as values, and where they come from.
constexpr RunTimeKeys kRunTimeKeys[] = {
    // The readers themselves and the functions that hand their callers' keys on.
    {u"storage/src/config/config.cpp", u"LoadStringW", From::Caller},
    {u"chat/sessions/src/kinds/session_kind_base.cpp", u"Text", From::Caller},
    {u"tray/reconnect/src/reconnect/reconnect_mgr.cpp", u"text", From::Caller},
    {u"chat/filetransfer/src/display/send_file_text.cpp", u"SendFileText", From::Caller},
    {u"kernel/contacts/src/presence/contact_folder_mgr.cpp", u"ensure", From::Caller},
    {u"kernel/web/src/group_pictures.cpp", u"refuse", From::Caller},
    {u"misc/agent/src/agents/buddy_msg_agent.cpp", u"FormatText", From::Caller},
    {u"misc/agent/src/agents/group_notice_texts.cpp", u"Emit", From::Caller},
    {u"misc/dialogs/src/addbuddy/contact_lines.cpp", u"FormatKeyed", From::Caller},
    {u"misc/agent/src/agents/group_notice_texts.cpp", u"EmitFormatted", From::Caller},
    {u"mainwindow/panels/src/buddy/core_panel_services.cpp", u"Text", From::Caller},
    {u"mainwindow/panels/src/buddy/panel_menu.cpp", u"Add", From::Caller},
    {u"mainwindow/panels/src/buddy/panel_menu.cpp", u"AddPopup", From::Caller},
    {u"mainwindow/panels/src/cards/contact_card.cpp", u"text", From::Caller},
    {u"mainwindow/panels/src/cards/core_card_services.cpp", u"Text", From::Caller},
    {u"mainwindow/panels/src/group/group_core.cpp", u"Text", From::Caller},
    {u"mainwindow/panels/src/group/group_panel.cpp", u"entry", From::Caller},
    {u"mainwindow/panels/src/groupmgmt/core_groupmgmt_services.cpp", u"Text", From::Caller},
    {u"mainwindow/panels/src/info/core_info_services.cpp", u"Text", From::Caller},
    {u"mainwindow/panels/src/info/friend_info_view.cpp", u"text", From::Caller},
    {u"mainwindow/panels/src/list/discuss_list_ctrl.cpp", u"Entry", From::Caller},
    {u"mainwindow/panels/src/picker/core_picker_services.cpp", u"ConfigWord", From::Caller},
    {u"mainwindow/shell/src/events/event_core.cpp", u"Text", From::Caller},
    {u"mainwindow/shell/src/login/login_services.cpp", u"Text", From::Caller},
    {u"mainwindow/shell/src/window/main_services.cpp", u"Text", From::Caller},
    {u"mainwindow/stock/src/panel/stock_panel_core.cpp", u"Text", From::Caller},
    {u"media/camera/capture/src/capture/capture_dlg.cpp", u"ShowError", From::Caller},
    // Tables of keys.
    {u"kernel/groups/src/group/group_ret_codes.cpp", u"GetGroupRetCodeText", From::Table, u"kKeys"},
    {u"media/camera/capture/src/capture/capture_dlg.cpp", u"ShowMenu", From::Table, u"kMenu"},
    {u"media/camera/capture/src/capture/capture_info_dlg.cpp", u"Paint", From::Table, u"kTips"},
    {u"media/camera/capture/src/capture/capture_toolbar.cpp", u"CreateBar", From::Table, u"kButtons"},
    {u"kernel/groups/src/stock/stock_question_mgr.cpp", u"StockQuestionRetText", From::Table, u"kKeys"},
    {u"kernel/web/src/gifts/gift_helpers.cpp", u"ReturnCodeText", From::Table, u"kKeys"},
    {u"mainwindow/panels/src/info/self_info_dlg.cpp", u"SetCaption", From::Table, u"links"},
    {u"mainwindow/shell/src/events/main_commands.cpp", u"OnReloginResult", From::Table,
     u"mainwindow/shell/src/login/server_refusal.cpp:kKeys"},
    {u"mainwindow/shell/src/login/login_dlg.cpp", u"ShowStatusMenu", From::Table, u"items"},
    {u"mainwindow/shell/src/login/login_dlg.cpp", u"OnServerRefusal", From::Table,
     u"mainwindow/shell/src/login/server_refusal.cpp:kKeys"},
    {u"mainwindow/shell/src/login/login_dlg.cpp", u"OnServerRefusal", From::Table, u"ServerCodeKey"},
    {u"mainwindow/shell/src/window/homedeck_dlg.cpp", u"DrawBackImage", From::Table,
     u"mainwindow/shell/src/window/main_layout.cpp:StatusTextKey"},
    {u"mainwindow/shell/src/window/homedeck_dlg.cpp", u"ShowStatusMenu", From::Table,
     u"mainwindow/shell/src/events/main_command_rules.cpp:kStatusMenu"},
    {u"mainwindow/shell/src/window/homedeck_dlg.cpp", u"ShowMainMenu", From::Table,
     u"mainwindow/shell/src/events/main_command_rules.cpp:kMainMenu"},
    {u"chat/lecture/src/window/channel_commands.cpp", u"OnRecvTypeMenu", From::Table, u"kRecvTypeItems"},
    {u"mainwindow/panels/src/group/group_panel.cpp", u"mark", From::Table, u"kCommonSettings"},
    {u"chat/sessions/src/toolbars/toolbar_fill.cpp", u"AddToolButtons", From::Table,
     u"chat/sessions/src/toolbars/toolbar_tables.cpp:kBuddyButtons"},
    {u"tray/manager/src/manager/tray_menus.cpp", u"TrackTrayMenu", From::Table,
     u"tray/manager/src/manager/tray_menus.cpp:kBeforeLogin"},
    {u"tray/manager/src/manager/tray_menus.cpp", u"TrackTrayMenu", From::Table,
     u"tray/manager/src/manager/tray_menus.cpp:kAfterLogin"},
    {u"chat/sessions/src/toolbars/toolbar_fill.cpp", u"AddToolButtons", From::Table,
     u"chat/sessions/src/toolbars/toolbar_tables.cpp:kTempButtons"},
    {u"chat/sessions/src/toolbars/toolbar_fill.cpp", u"AddToolButtons", From::Table,
     u"chat/sessions/src/toolbars/toolbar_tables.cpp:kTeachingButtons"},
    {u"chat/sessions/src/toolbars/toolbar_fill.cpp", u"AddToolButtons", From::Table,
     u"chat/sessions/src/toolbars/toolbar_tables.cpp:kLectureButtons"},
    {u"chat/sessions/src/toolbars/toolbar_fill.cpp", u"AddToolButtons", From::Table,
     u"chat/sessions/src/toolbars/toolbar_tables.cpp:kDiscussButtons"},
    // Numbered keys of the profile choices.
    {u"mainwindow/panels/src/cards/card_texts.cpp", u"ExperienceText", From::Numbered, u"CONTACT_InvestExperience_",
     10},
    {u"mainwindow/panels/src/info/basic_info_page.cpp", u"RebuildDays", From::Numbered, u"CONTACT_Career_", 12},
    {u"mainwindow/panels/src/info/friend_info_view.cpp", u"SetText", From::Numbered, u"CONTACT_InvestLevel_", 4},
    {u"mainwindow/panels/src/info/friend_info_view.cpp", u"FillFromCache", From::Numbered, u"CONTACT_Career_", 12},
    {u"mainwindow/panels/src/info/rich_info_page.cpp", u"OnInitDialog", From::Numbered, u"CONTACT_InvestLevel_", 4},
    {u"mainwindow/panels/src/info/rich_info_page.cpp", u"AddBoxes", From::Listed, kProfileChoices},
    {u"mainwindow/panels/src/info/profile_rules.cpp", u"BitTexts", From::Listed, kProfileChoices},
    // A setting with a built-in default, shipped with that default.
    {u"kernel/login/src/services/auto_upgrade.cpp", u"LaunchPassword", From::Listed, u"UPGRADE_LAUNCH_PASSWORD"},
    // The servers of an installation ("netcfg.tdc" beside "content.tdc").
    {u"kernel/login/src/session/server_address_lists.cpp", u"LoadFromIns", From::Deployment},
    {u"kernel/messages/src/pictures/group_pic_job.cpp", u"BuildServerList", From::Deployment},
    {u"peer/setup/src/helpers/platform_servers.cpp", u"ReadPlatformServer", From::Deployment},
    // Byte writers and readers whose "text" is a field, not a configuration text.
    {u"host/marshald/src/app_manager_proxy.cpp", u"RecordQuery", From::NotAText},
    {u"host/marshald/src/app_manager_proxy.cpp", u"EnumApp", From::NotAText},
    {u"host/marshald/src/app_manager_proxy.cpp", u"ModifyApp", From::NotAText},
    {u"host/marshald/src/app_manager_proxy.cpp", u"QueryPendingProcess", From::NotAText},
    {u"host/marshald/src/app_manager_proxy.cpp", u"CreateAppProcess", From::NotAText},
    {u"host/marshald/src/wire.cpp", u"RegInfo", From::NotAText},
    {u"kernel/web/src/miniblog/current_mb_codec.cpp", u"ReadItem", From::NotAText},
    {u"host/marshald/src/instance_client.cpp", u"SendMessage", From::NotAText},
};

// Texts used as formats, with the conversions their callers fill, in order.
struct FormatText {
  const char16_t* key;
  // The conversions written one after another with nothing between them, in the order in which
  // they stand in the text: a string followed by an unsigned number is "%s%u".
  const char16_t* conversions;
};
// Each row has to change together with the call that fills the text. The comparison is exact, so a
// conversion too many fails as much as one too few, and a text that is not listed here is not
// checked for its conversions.
constexpr FormatText kFormats[] = {
    {u"Accept", u"%s"},
    {u"SelRectInfo", u"%d%d"},
    {u"CurrentRGBValue", u"%d%d%d"},
    {u"AddYou", u"%s"},
    {u"Declined", u"%s"},
    {u"AskToBeAdded", u"%s"},
    {u"AddSuccess", u"%s%u"},
    {u"DelFolder", u"%s"},
    {u"GotoFriendSNS", u"%s"},
    {u"GotoFriendBlog", u"%s"},
    {u"GetCustomHeadUrl", u"%u"},
    {u"GetCustomGroupHeadUrl", u"%u"},
    {u"IDS_GROUP_DESTORY_SELF", u"%s"},
    {u"IDS_GROUP_DESTORY", u"%s%s"},
    {u"IDS_GROUP_REJECTJOIN_1", u"%s%s"},
    {u"IDS_GROUP_REJECTJOIN_2", u"%s%s"},
    {u"SendC2CFailed", u"%s"},
    {u"AddMsg", u"%s"},
    {u"CannotAdd", u"%s"},
    {u"BeAddedSuccess", u"%s"},
};

// Addresses an installation sets, shipped empty: the stock panel's news strip shows only its
// frame until one is set.
const QStringList kEmptyUntilDeployed{u"GetScrollNewsUrl"_s};

// Reads content.tdc afresh on each call, so the tests share no object. The result is null when the
// file cannot be opened, the data object cannot be made or the text cannot be parsed; the three
// look alike to the caller, which has to test the pointer before use.
ComPtr<IBaseData> ShippedContent() {
  QFile file(QStringLiteral(ZV_LAUNCHER_DATA_DIR) + u"/content.tdc"_s);
  ComPtr<IBaseData> content;
  if (!file.open(QIODevice::ReadOnly) || !BaseData::CreateData(content.Put())) return {};
  const QString text = QString::fromUtf8(file.readAll());
  // On a failed load the object is dropped with its pointer, so a half-filled one is not handed
  // out.
  if (FAILED(content->LoadText(BaseData::Wide(text)))) return {};
  return content;
}

// Compares two independent readings: the keys that the scan finds in the module sources and the
// values that content.tdc holds. It runs in one direction, from sources to file, so a shipped key
// that no source reads is not reported.
TEST(ShippedTexts, EveryKeyTheSourcesReadIsShippedWithItsKindOfValue) {
  // kReaders names the calls that take a key and the kind of value each wants; kRunTimeKeys
  // explains the places where the key is not a literal. A function that hands a key on can stand
  // in both, such as ShowError: once as a reader for its callers and once as From::Caller for its
  // own call.
  const TextKeyScan scan = ScanTextKeys(ModuleSourceFiles(), kReaders, kRunTimeKeys);
  for (const Unexplained& u : scan.unexplained)
    ADD_FAILURE() << Text(u.file) << ':' << u.line << " in " << Text(u.function)
                  << ": a key that is no literal reaches a reader; list where its keys come from: " << Text(u.text);
  // The list is held to the sources in the other direction too: an entry that matches nothing
  // fails, so a renamed or removed function cannot leave a stale excuse behind.
  for (const RunTimeKeys* entry : scan.unused)
    ADD_FAILURE() << "listed key source no longer found: " << Text(QString::fromUtf16(entry->file)) << ' '
                  << Text(QString::fromUtf16(entry->function));

  const ComPtr<IBaseData> content = ShippedContent();
  ASSERT_TRUE(content) << "content.tdc does not read";
  // A floor against an empty pass: if the scan found few or no keys, for instance because it was
  // given no files, the loop below would succeed without proving much.
  EXPECT_GT(scan.keys.size(), 200u);
  for (const auto& [key, kind] : scan.keys) {
    // Starts as BVT_NONE and the result of GetType is dropped on purpose: for a key that leaves
    // the type untouched the comparison below fails and says that it is not shipped.
    BYTE type = BVT_NONE;
    (void)content->GetType(BaseData::Wide(key), &type);
    // Word and Bool have types of their own and the rest counts as text, so a new ValueKind needs
    // a case here. A key read through Config::GetWord but stored as a string compares BVT_STR with
    // BVT_WORD and is reported as another kind of value.
    const BYTE wanted = kind == ValueKind::Word ? BVT_WORD : kind == ValueKind::Bool ? BVT_BOOL : BVT_STR;
    EXPECT_EQ(type, wanted) << Text(key) << (type == BVT_NONE ? " is not shipped" : " has another kind of value");
    // Zero and false are proper values, so only texts are tested for being empty. The keys of
    // kEmptyUntilDeployed have gone through the type check by this point: they must be shipped as
    // texts, just possibly without content.
    if (kind != ValueKind::Text || kEmptyUntilDeployed.contains(key)) continue;
    BStr value;
    // The value is looked at only after GetStr has succeeded. A text of blanks passes, since
    // isEmpty() asks for length zero.
    EXPECT_TRUE(SUCCEEDED(content->GetStr(BaseData::Wide(key), value.Put())) && !value.ToQString().isEmpty())
        << Text(key) << " is empty";
  }
}

// The servers derive the sign-in keys from the same text: one character off, and no sign-in
// gets through.
TEST(ShippedTexts, LoginKeyTextIsTheBuiltInOne) {
  const ComPtr<IBaseData> content = ShippedContent();
  ASSERT_TRUE(content);
  BStr value;
  // Wants S_OK itself and not just a success code, and stops the test, since the comparison needs
  // a value.
  ASSERT_EQ(content->GetStr(u"LOGIN_KEY_TEXT", value.Put()), S_OK);
  // Compares UTF-8 bytes, so a blank or a line end added in content.tdc counts as a difference.
  // The built-in text and the shipped one have to be changed together.
  EXPECT_EQ(value.ToQString().toUtf8(), MiscUtil::DefaultKeyText());
}

// Catches an edited text whose conversions no longer fit the arguments its callers pass. It checks
// the number, kind and order of the conversions, not the wording around them.
TEST(ShippedTexts, FormatsKeepTheConversionsTheirCallersFill) {
  const ComPtr<IBaseData> content = ShippedContent();
  ASSERT_TRUE(content);
  // Finds a percent sign, an optional l and one lower-case letter: "%s", "%d" and "%lu" match,
  // while in "50% off" the blank after the sign prevents it. A width is not understood: "%02d"
  // gives no match, so a listed text that took one would fail against "%d". Being static, the
  // pattern is built once.
  static const QRegularExpression conversion(u"%l?[a-z]"_s);
  for (const FormatText& format : kFormats) {
    BStr value;
    // A missing text ends the test at once and leaves the later rows unchecked, while a mismatch
    // further down lets the loop go on.
    ASSERT_EQ(content->GetStr(format.key, value.Put()), S_OK) << Text(QString::fromUtf16(format.key));
    QString found;
    // Joins the matches in the order of the text: "%s joined, number %u" becomes "%s%u".
    for (auto it = conversion.globalMatch(value.ToQString()); it.hasNext();) found += it.next().captured();
    // Order counts as well: with the two swapped the text would give "%u%s" and fail against
    // "%s%u", although both conversions are still there.
    EXPECT_EQ(found, QString::fromUtf16(format.conversions)) << Text(QString::fromUtf16(format.key));
  }
}

}  // namespace
