#!/usr/bin/env bash
# The layers of the program, checked on the sources: the store includes no Qt Widgets header, nothing outside
# app/ includes from app/, and no window outside ledger/ reaches for the main window.
#   layering.sh <source folder> <QtWidgets include folder>
set -u
cd "$1" || exit 2
widgets=$2
status=0

for file in store/*.h store/*.cpp; do
    while read -r header; do
        if [ -e "$widgets/$header" ]; then
            echo "$file includes the Qt Widgets header <$header>"
            status=1
        fi
    done < <(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$file")
done

hits=$(grep -rn --include='*.h' --include='*.cpp' '#include "app/' . | grep -v '^\./app/' | grep -v '^\./build')
if [ -n "$hits" ]; then
    echo "Outside app/, these include from app/:"
    echo "$hits"
    status=1
fi

hits=$(grep -rn --include='*.h' --include='*.cpp' '#include "ledger/Un_FrmMain.h"' accounts query help skin platform kit store)
if [ -n "$hits" ]; then
    echo "Windows outside ledger/ that include the main window's header:"
    echo "$hits"
    status=1
fi
exit $status
