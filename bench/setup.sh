#!/bin/sh
# Installs what the benchmark needs beyond the library's own build: the peers it runs beside
# (Cairo, pixman, FreeType), Google Benchmark and pkg-config. Debian or Ubuntu; run as root.
set -e
missing=""
for package in libcairo2-dev libbenchmark-dev libpixman-1-dev libfreetype-dev pkg-config; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    apt-get update
    apt-get install -y $missing
fi
