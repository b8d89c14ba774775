#!/usr/bin/env bash
# Writes the source archive of the checked-out commit and its checksum, for building where the
# repository cannot be reached:
#   scripts/source-archive.sh [FOLDER]   ->  FOLDER/ziffrant-VERSION.tar.gz and .sha256 (FOLDER: .)
# The archive holds exactly the committed files, in the folder ziffrant-VERSION/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath "${1:-.}")
version=$(sed -n 's/^project(Ziffrant VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=ziffrant-$version
git archive --format=tar.gz --prefix="$name/" -o "$out/$name.tar.gz" HEAD
(cd "$out" && sha256sum "$name.tar.gz" > "$name.tar.gz.sha256")
echo "$out/$name.tar.gz"
cat "$out/$name.tar.gz.sha256"
