#!/bin/sh
# Installs what the benchmark needs beyond the library's own build: Cairo (the peer it runs
# beside) and Google Benchmark. Debian or Ubuntu; run as root.
set -e
missing=""
for package in libcairo2-dev libbenchmark-dev pkg-config; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    apt-get update
    apt-get install -y $missing
fi
