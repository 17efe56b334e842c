#!/bin/sh
# The man pages format with no warning on every terminal man may pick: UTF-8 (C.UTF-8, ja_JP.UTF-8),
# Latin-1 and plain ASCII (LANG unset or C).  Usage: man_pages_test.sh PAGE...
set -u
failed=0
for page; do
    for device in utf8 latin1 ascii; do
        warnings=$(groff -k -man -T"$device" -ww -z "$page" 2>&1)
        if [ -n "$warnings" ]; then
            echo "FAILED: $page on $device:"; echo "$warnings"; failed=1
        fi
    done
done
[ "$failed" -eq 0 ] && echo "man pages: no warnings"
exit "$failed"
