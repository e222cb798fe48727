#!/usr/bin/env bash
# Saves killed with SIGKILL at different moments of their work: the file saved to is
# always the old one or the complete new one, and the next save leaves no temporary
# file in the folder.
set -euo pipefail
build="$1"
tool="$build/orvanel-tool"
. "$(dirname "$0")/lib/wait.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A song of 600,000 events (about 10 MB of .kivx).
awk 'BEGIN {
    print "TICUSEC 1 100"; print "EVENTS 600000"
    for (i = 0; i < 300000; ++i) { printf "10 4 0 90 %02x 40\n", i % 128; printf "5 4 0 80 %02x 00\n", i % 128 }
}' > "$work/big.kivx"
"$tool" convert "$work/big.kivx" "$work/reference.kivx" > /dev/null
songBytes=$(stat -c %s "$work/big.kivx")
saveBytes=$(stat -c %s "$work/reference.kivx")

# The kernel's count of the bytes process $2 has read (rchar) or written (wchar).
counted() {
  awk -v key="$1:" '$1 == key { print $2 }' "/proc/$2/io" 2> /dev/null
}
# Process $2 has counted $3 bytes of $1, or has ended.
reached() {
  local n
  n=$(counted "$1" "$2")
  [ -z "$n" ] || [ "$n" -ge "$3" ]
}

# The moments: at once, once the song is read (while the new text is made), and once
# the new text is written (before it is in place, if the save has not ended by then).
printf 'old\n' > "$work/old.kivx"
for moment in "rchar 0" "rchar $songBytes" "wchar $saveBytes"; do
  cp "$work/old.kivx" "$work/out.kivx"
  "$tool" convert "$work/big.kivx" "$work/out.kivx" > /dev/null 2>&1 &
  pid=$!
  waitUntil reached "${moment% *}" "$pid" "${moment#* }" || true
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! cmp -s "$work/out.kivx" "$work/old.kivx" && ! cmp -s "$work/out.kivx" "$work/reference.kivx"; then
    echo "after a kill at $moment bytes the file is neither the old nor the new one"; exit 1
  fi
done
# Leftovers of the killed saves, stamped a minute back as if from an earlier session,
# are older than the next process and get swept.
find "$work" -name '.orvanel-save-*' -exec touch -d '1 minute ago' {} +
"$tool" convert "$work/big.kivx" "$work/out.kivx" > /dev/null
cmp -s "$work/out.kivx" "$work/reference.kivx" || { echo "the last save is not complete"; exit 1; }
left=$(find "$work" -name '.orvanel-save-*' | wc -l)
[ "$left" -eq 0 ] || { echo "$left temporary files left"; ls -la "$work"; exit 1; }
echo "killed saves kept the old or the new file; nothing left behind"
