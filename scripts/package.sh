#!/usr/bin/env bash
# Builds the Debian package with CPack, with Debian's hardening flags, and
# checks its contents, its declared dependencies and, with lintian, that
# Debian's own package checker reports no error and no warning.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# The compiler and linker flags Debian builds its packages with, all
# hardening features on (stack protector, fortified functions, relro, bindnow).
flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
flags+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
link=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-package -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$link" \
  ${SCENARIOS_MAINTAINER:+"-DSCENARIOS_MAINTAINER=$SCENARIOS_MAINTAINER"} >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/scenarios_*.deb)
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for file in ./usr/bin/scenarios ./usr/bin/scenario-view ./usr/bin/scenario-sweep \
            ./usr/share/man/man1/scenarios.1.gz ./usr/share/man/man1/scenario-sweep.1.gz \
            ./usr/share/man/man1/scenario-view.1.gz ./usr/share/scenarios/scenario.schema.json \
            ./usr/share/doc/scenarios/copyright ./usr/share/doc/scenarios/changelog.gz; do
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
# No tag is overridden: the package is meant to be clean as it stands.
# (lintian says it should not run as root; that line goes to standard error.)
lintian --fail-on error,warning --info "$deb"
echo "package: $deb"
