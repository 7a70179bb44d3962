#!/usr/bin/env python3
"""Fails when a shared library built with hidden symbols exports a symbol that no other binary of
the build links.

    check_exports.py <binaries file>

The build writes the binaries file: one line per program, shared library and module file of the
build, `checked <path>` for a library built with hidden symbols (zv_hide_symbols) and `linker
<path>` for every other one. A checked library's exported definitions (its dynamic symbol table)
must each be linked by another binary, that is, named among the undefined symbols of another
program or library of the list. Linked by definition, so never a finding:

- entry points, the functions of C linkage (`ZV_EXPORT`) that a loader looks up by name;
- type information, its names, vtables and VTTs (the `typeinfo for` family), which another
  binary's type checks and derived classes resolve to one definition;
- weak and unique definitions: template instantiations, inline functions and inline variables,
  which every binary that uses one compiles for itself (the standard library's and Qt's
  declarations carry their own visibility, so a library cannot hide them);
- AddressSanitizer's companion of an exported variable, which stands or falls with it.

A member is one declaration whatever its variants: a constructor's or destructor's several
symbols and a virtual function's thunks count as linked when any one of them is, since a mark
applies to all of them.

Prints `<library>: <declaration>` for each finding, then a count per library, and exits with 1.
"""

import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

TYPE_INFO = ("_ZTI", "_ZTS", "_ZTV", "_ZTT", "_ZTC")
VAGUE_LINKAGE = {"WEAK", "UNIQUE"}
ASAN_COMPANION = "__odr_asan."
THUNKS = ("non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to ")


def read_binaries(listing):
    """(checked libraries, every binary) from the binaries file."""
    checked, binaries = [], []
    with open(listing, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            if not line.strip():
                continue
            kind, _, path = line.rstrip("\n").partition(" ")
            if kind not in ("checked", "linker") or not path:
                sys.exit(f"{listing}:{number}: expected `checked <path>` or `linker <path>`")
            binaries.append(path)
            if kind == "checked":
                checked.append(path)
    missing = [path for path in binaries if not os.path.isfile(path)]
    if missing:
        sys.exit("not built, and the check needs every binary of the build:\n  " + "\n  ".join(missing))
    return checked, binaries


def dynamic_symbols(path):
    """(defined, undefined) of a binary's dynamic symbol table: defined as [(binding, name)],
    undefined as a set of names."""
    out = subprocess.run(["readelf", "-W", "--dyn-syms", path], capture_output=True, text=True, check=True)
    defined, undefined = [], set()
    for line in out.stdout.splitlines():
        fields = line.split()
        if len(fields) < 8 or not fields[0].endswith(":") or not fields[0][:-1].isdigit():
            continue
        binding, section, name = fields[4], fields[6], fields[7].split("@", 1)[0]
        if section == "UND":
            undefined.add(name)
        elif binding != "LOCAL":
            defined.append((binding, name))
    return defined, undefined


def demangled(names):
    """{name: its declaration}, one c++filt run for all."""
    names = sorted(names)
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True, check=True)
    return dict(zip(names, out.stdout.splitlines()))


def declaration(plain):
    for thunk in THUNKS:
        if plain.startswith(thunk):
            return plain[len(thunk):]
    return plain


def is_exempt(binding, name):
    return not name.startswith("_Z") or name.startswith(TYPE_INFO) or binding in VAGUE_LINKAGE


def findings(checked, binaries):
    """{library: sorted unlinked declarations} of the checked libraries that have any."""
    with ThreadPoolExecutor(max_workers=6) as pool:
        tables = dict(zip(binaries, pool.map(dynamic_symbols, binaries)))
    exported = {library: [(binding, name.removeprefix(ASAN_COMPANION)) for binding, name in tables[library][0]
                          if not is_exempt(binding, name.removeprefix(ASAN_COMPANION))]
                for library in checked}
    names = set().union(*(undefined for _, undefined in tables.values()),
                        *({name for _, name in symbols} for symbols in exported.values()))
    plain = demangled(names)
    linkers = {}
    for path, (_, undefined) in tables.items():
        for name in undefined:
            linkers.setdefault(declaration(plain[name]), set()).add(path)
    result = {}
    for library in checked:
        unlinked = {declaration(plain[name]) for _, name in exported[library]
                    if declaration(plain[name]) not in linkers}
        if unlinked:
            result[library] = sorted(unlinked)
    return result


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    checked, binaries = read_binaries(argv[1])
    unlinked = findings(checked, binaries)
    for library, declarations in unlinked.items():
        for name in declarations:
            print(f"{os.path.basename(library)}: {name}")
    for library, declarations in sorted(unlinked.items(), key=lambda item: -len(item[1])):
        print(f"{os.path.basename(library)} exports {len(declarations)} declarations no other binary links",
              file=sys.stderr)
    return 1 if unlinked else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
