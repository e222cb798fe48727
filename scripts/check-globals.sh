#!/usr/bin/env bash
# Fails when our libraries hold program state where nobody owns it: a mutable global
# with external linkage (nm types B, D, G, S), or a static of any linkage that holds the
# platform, the scripted platform or the simulated clock. What may stay: vtables,
# typeinfo, guard variables, Qt's moc statics and the installed logger.
# Usage: scripts/check-globals.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}

# The offending data symbols of the objects or archives given, one per line.
offenders() {
    nm -C --defined-only "$@" 2>/dev/null | awk '
        NF >= 3 && length($2) == 1 {
            type = $2
            name = $0
            sub(/^[^ ]* [^ ] /, "", name)
            if (name ~ /^(vtable|typeinfo|typeinfo name|construction vtable|VTT) for / ||
                name ~ /^guard variable for / || name ~ /staticMetaObject|qt_meta_|qt_static_metacall/)
                next
            if (type ~ /^[BDGS]$/) { print type " " name; next }
            if (type ~ /^[bdgs]$/ && name ~ /[Pp]latform|[Ss]imulated|[Cc]lock/) print type " " name
        }' | sort -u
}

# The filter must see a planted global, or a clean result would prove nothing.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'int plantedGlobal = 1;\nnamespace { double simulatedSeconds; }\ndouble* use() { return &simulatedSeconds; }\n' |
    c++ -x c++ -c - -o "$scratch/planted.o"
if [ "$(offenders "$scratch/planted.o" | wc -l)" -ne 2 ]; then
    echo "check-globals: the filter does not see a planted global" >&2
    exit 1
fi

shopt -s nullglob
libraries=("$build"/liborvanel_*.a)
if [ ${#libraries[@]} -eq 0 ]; then
    echo "check-globals: no liborvanel_*.a in $build" >&2
    exit 1
fi
found=$(offenders "${libraries[@]}")
if [ -n "$found" ]; then
    echo "check-globals: program state without an owner in ${build}/liborvanel_*.a:" >&2
    echo "$found" >&2
    exit 1
fi
echo "check-globals: no unowned globals in ${#libraries[@]} libraries"
