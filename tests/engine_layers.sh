#!/usr/bin/env bash
# The engine's layers point one way: base/ includes nothing of ours, and no engine folder below
# app/ reaches up into app/ or into the programs (ui/, cli/, server/, updater/).
set -euo pipefail
src="$1"
status=0
report() {
    echo "$1"
    status=1
}
while IFS= read -r line; do
    report "base/ includes a folder of ours: $line"
done < <(grep -Hn '#include "' "$src"/base/* 2>/dev/null | grep -v '#include "base/' || true)
for dir in text sound keyboard score library net; do
    [ -d "$src/$dir" ] || continue
    while IFS= read -r line; do
        report "$dir/ reaches up: $line"
    done < <(grep -Hn -E '#include "(app|ui|cli|server|updater)/' "$src/$dir"/* || true)
done
exit $status
