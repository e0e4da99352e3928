# Sourced by the package checks: `installed`, the files an install puts where
# the desktop's conventions look for them (APP_ID names them).
installed=(
    usr/bin/typed-list
    "usr/share/applications/$APP_ID.desktop"
    "usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"
    "usr/share/metainfo/$APP_ID.metainfo.xml"
)
for size in 16 24 32 48; do
    installed+=("usr/share/icons/hicolor/${size}x$size/apps/$APP_ID.png")
done
