#!/usr/bin/env bash
# Template databases for the tests: DIR/empty (schema and the fixed rows) and
# DIR/demo (the demo corpus). Tests copy these files instead of creating schemas.
set -euo pipefail
dir=${1:?usage: make-test-templates.sh DIR CORPUS_TOOL}
corpus=${2:?usage: make-test-templates.sh DIR CORPUS_TOOL}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$dir.tmp"
"$here/create-databases.sh" "$dir.tmp/empty" >/dev/null
mkdir -p "$dir.tmp/demo"
cp "$dir.tmp/empty/"*.FDB "$dir.tmp/empty/update.fdb" "$dir.tmp/demo/"
"$corpus" "$dir.tmp/demo" --fixture
rm -rf "$dir.tmp/empty/.fblock" "$dir.tmp/demo/.fblock" "$dir"
mv "$dir.tmp" "$dir"
echo "templates ready in $dir"
