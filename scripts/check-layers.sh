#!/usr/bin/env bash
# Fails when a file of one layer includes a layer above it. Each folder of src/ may
# include only the folders its row names; a folder without a row fails too, so a new
# layer has to take its place here.
#   scripts/check-layers.sh [SRC_FOLDER]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

declare -A allowed=(
    [platform]="platform"
    [model]="model"
    [ui]="ui platform"
    [profile]="profile model platform"
    [update]="update profile model platform"
    [device]="device profile model platform"
    [controls]="controls ui platform"
    [panels]="panels device profile model controls ui platform"
    [pages]="pages panels device profile model controls ui platform"
    [app]="app update pages panels device profile model controls ui platform"
)

status=0
for folder in "$src"/*/; do
    layer="$(basename "$folder")"
    if [[ -z "${allowed[$layer]+set}" ]]; then
        echo "src/$layer: a folder without a place in the layers"
        status=1
        continue
    fi
    while IFS=: read -r file line text; do
        target="$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$text")"
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "${file#"$src"/}:$line: $layer includes $target: $text"
            status=1
        fi
    done < <(grep -rnE '^#include "[^/"]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done
if [[ $status -eq 0 ]]; then echo "layers: every include goes down"; fi
exit $status
