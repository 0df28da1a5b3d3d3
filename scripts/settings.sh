# Package lists and compiler flags shared by the scripts; sourced, not run.

# What building the programs needs (zlib and libzstd for compressed input
# to scenario-view, which builds without them and then refuses such input;
# librsvg and cairo for plot's PDF and PNG, which it refuses without them).
BUILD_PACKAGES=(g++ cmake make rapidjson-dev zlib1g-dev libzstd-dev
                pkg-config librsvg2-dev libcairo2-dev)
# What the test suite needs besides: GoogleTest, the schema validator, the
# manual-page linter, libxml2 and xmllint for the SVG tests, the SVG renderer,
# the compressors, clang-format for the layout check, a Slurm with munge for
# the sweep's cluster test, chromium with node for the page's browser test,
# and pdfinfo and pdffonts for plot's PDF.
TEST_PACKAGES=(libgtest-dev libxml2-dev python3-jsonschema mandoc libxml2-utils librsvg2-bin
               gzip zstd clang-format slurm-wlm munge chromium nodejs poppler-utils)
# clang with its runtime libraries, for the sanitizer and fuzzing builds.
CLANG_PACKAGES=(clang libclang-rt-14-dev)
# What the fuzz targets need besides: libxml2, to parse every picture as XML.
FUZZ_PACKAGES=(libxml2-dev)
# What packaging needs: dpkg-shlibdeps and dpkg-buildflags, file(1), which
# CPack uses to find the binaries' libraries, and Debian's package checker.
PACKAGE_PACKAGES=(dpkg-dev file lintian)

# AddressSanitizer and UndefinedBehaviorSanitizer, any report fatal.
SANITIZER_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
SANITIZER_FLAGS+=" -fsanitize-ignorelist=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/ubsan-ignore.txt"
