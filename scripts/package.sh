#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its contents and its
# declared dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
cmake -S . -B build-package -DSCENARIOS_TESTS=OFF >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/scenarios_*.deb)
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for file in ./usr/bin/scenarios ./usr/bin/scenario-view ./usr/share/man/man1/scenarios.1 \
            ./usr/share/man/man1/scenario-view.1 \
            ./usr/share/scenarios/scenario.schema.json ./usr/share/doc/scenarios/copyright; do
  grep -q " $file\$" <<<"$contents" || { echo "package: $file missing" >&2; exit 1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6; do
  grep -q "$library" <<<"$depends" || { echo "package: no dependency on $library" >&2; exit 1; }
done
if grep -q rapidjson <<<"$depends"; then
  echo "package: rapidjson is needed at build time only" >&2
  exit 1
fi
echo "package: $deb"
