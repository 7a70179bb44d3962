/*
 * Builds display texts by filling fixed patterns with names and numbers. Numbers are made strings
 * first, so one QString::arg call can take all the values.
 */
#include "model/lecture_texts.h"

using namespace Qt::StringLiterals;

namespace lecture {

QString RoomRowText(const QString& roomName, int online, int total) {
  // A room "Maths" with 3 of 12 online gives "Maths(3/12)".
  return u"%1(%2/%3)"_s.arg(roomName, QString::number(online), QString::number(total));
}

QString GiftLineText(const QString& giverName, DWORD giver, const QString& receiverName, DWORD receiver,
                     const QString& giftName) {
  // The last bracket stays open for the count that follows.
  return u" %1(%2)送给%3(%4)%5(数量："_s.arg(giverName, QString::number(giver), receiverName, QString::number(receiver),
                                             giftName);
}

QString TeacherSetText(const QString& teacherName, DWORD teacher) {
  return u"提示:%1(%2)被设置为老师"_s.arg(teacherName, QString::number(teacher));
}

}  // namespace lecture
