#!/usr/bin/env bash
# Saves killed with SIGKILL at different moments: the file saved to is always the old
# one or the complete new one, and the next save leaves no temporary file in the folder.
set -euo pipefail
build="$1"
tool="$build/orvanel-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A song of 600,000 events (about 10 MB of .kivx).
awk 'BEGIN {
    print "TICUSEC 1 100"; print "EVENTS 600000"
    for (i = 0; i < 300000; ++i) { printf "10 4 0 90 %02x 40\n", i % 128; printf "5 4 0 80 %02x 00\n", i % 128 }
}' > "$work/big.kivx"
"$tool" convert "$work/big.kivx" "$work/reference.kivx" > /dev/null

printf 'old\n' > "$work/old.kivx"
for delay in 0.02 0.05 0.1 0.2 0.3 0.5; do
  cp "$work/old.kivx" "$work/out.kivx"
  "$tool" convert "$work/big.kivx" "$work/out.kivx" > /dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! cmp -s "$work/out.kivx" "$work/old.kivx" && ! cmp -s "$work/out.kivx" "$work/reference.kivx"; then
    echo "after a kill at ${delay}s the file is neither the old nor the new one"; exit 1
  fi
done
# Leftovers of the killed saves are older than the next process and get swept.
sleep 2
"$tool" convert "$work/big.kivx" "$work/out.kivx" > /dev/null
cmp -s "$work/out.kivx" "$work/reference.kivx" || { echo "the last save is not complete"; exit 1; }
left=$(find "$work" -name '.orvanel-save-*' | wc -l)
[ "$left" -eq 0 ] || { echo "$left temporary files left"; ls -la "$work"; exit 1; }
echo "killed saves kept the old or the new file; nothing left behind"
