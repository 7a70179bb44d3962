"""The clang-configured tree that scripts/clang-check reads: configured (benchmarks included)
without building anything but the sources the build generates, and its compilation database
with each command made to read no precompiled header (the header it is made of is included as
text instead). scripts/lint and scripts/check-alone read the test build's database the same way,
for the files a change touches."""
import json
import os
import re
import shlex
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("ZV_CLANG_CHECK_DIR", os.path.join(ROOT, "build", "clang-check"))
WERROR = os.environ.get("ZV_WERROR", "0") not in ("", "0", "OFF", "off")


def changed_files(base=None):
    """The files changed since `base` (default: where HEAD left main), committed, staged, unstaged
    or new; in a shallow clone that lacks `base`, those of the newest commit."""
    def git(*args):
        return subprocess.run(["git", *args], cwd=ROOT, check=True, capture_output=True,
                              text=True).stdout.split()
    base = base or git("merge-base", "main", "HEAD")[0]
    known = subprocess.run(["git", "cat-file", "-e", base + "^{commit}"], cwd=ROOT,
                           capture_output=True).returncode == 0
    if not known:  # a shallow clone: the newest commit's own changes are all it can tell
        print(f"{base} is not in this clone's history; checking the files of the newest commit only")
        return sorted(git("diff-tree", "--no-commit-id", "--name-only", "-r", "--diff-filter=d", "--root", "HEAD"))
    return sorted(set(git("diff", "--name-only", "--diff-filter=d", base)) |
                  set(git("ls-files", "--others", "--exclude-standard")))


def configure():
    subprocess.run([os.path.join(ROOT, "scripts", "install-deps")], check=True)
    subprocess.run(
        ["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
         "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++", "-DZV_BENCHMARKS=ON",
         "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DCMAKE_AUTOGEN_ORIGIN_DEPENDS=OFF",
         f"-DZV_WERROR={'ON' if WERROR else 'OFF'}"],
        check=True, stdout=subprocess.DEVNULL)


def generate(build=BUILD):
    """Makes the sources the build generates and other files include (Qt's meta-object code,
    compiled-in resources, protobuf messages) without compiling anything else."""
    listing = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True, capture_output=True,
                             text=True).stdout
    outputs = {line.split(":")[0] for line in listing.splitlines()}
    wanted = sorted(o for o in outputs if "/" not in o and o.endswith("_autogen") or
                    not o.startswith("/") and o.endswith((".pb.h", ".pb.cc")) or
                    not o.startswith("/") and os.path.basename(o).startswith("qrc_") and o.endswith(".cpp"))
    if wanted:
        subprocess.run(["ninja", "-C", build] + wanted, check=True, stdout=subprocess.DEVNULL)


def pch_source(path):
    """The header a CMake precompiled-header stub (cmake_pch.hxx) includes."""
    with open(path) as stub:
        return re.search(r'^#include "(.*)"$', stub.read(), re.MULTILINE).group(1)


def without_pch(entry):
    """The entry's compiler command, compiling nothing, writing nothing and reading no precompiled
    header: clang's is skipped, GCC's stub (which clang would take for a header of its own) is
    replaced by the header it is made of."""
    words = command_words(entry)
    command, i = [words[0]], 1
    while i < len(words):
        word = words[i]
        if word == "-o":
            i += 2  # -o <file>
        elif word == "-Xclang" and words[i + 1:i + 2] == ["-include-pch"]:
            i += 4  # -Xclang -include-pch -Xclang <file>
        elif word == "-include" and words[i + 1:i + 2] and words[i + 1].endswith("cmake_pch.hxx"):
            command += ["-include", pch_source(words[i + 1])]
            i += 2
        else:
            if word not in ("-c", "-Winvalid-pch"):
                command.append(word)
            i += 1
    return command


UNITY_MEMBER = re.compile(r'^#include "(.+)"$', re.MULTILINE)


def command_words(entry):
    """A compilation database entry's command as its words, whichever form the entry holds."""
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def unity_members(entry):
    """A unity build's entry stands for the sources its generated file includes: one entry each,
    with the same command, so that every source is still seen alone."""
    if "/Unity/unity_" not in entry["file"]:
        return [entry]
    with open(entry["file"]) as unity:
        members = UNITY_MEMBER.findall(unity.read())
    words = command_words(entry)
    return [{"directory": entry["directory"], "file": member,
             "arguments": [member if word == entry["file"] else word for word in words]}
            for member in members]


def sources(build=BUILD):
    """The database's entries for the project's files, not the generated makers of precompiled
    headers (clang's) nor their carrier (GCC's)."""
    with open(os.path.join(build, "compile_commands.json")) as database:
        return [member for entry in json.load(database)
                if not entry["file"].endswith(("cmake_pch.hxx.cxx", "pch_carrier.cpp"))
                for member in unity_members(entry)]
