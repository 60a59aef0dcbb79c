#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the tree: the
# programs run from there, and the desktop entry, the icon and the MIME type
# stand where a desktop looks for them and pass the desktop's own checks
# (where their tools are installed).
#   install_tree_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

fail=0
expect() {  # a path under the prefix that must be a file (-x: a program)
  local test=$1 path=$2
  if ! [ "$test" "$prefix/$path" ]; then echo "missing: $path"; fail=1; fi
}
expect -x bin/quorvel
expect -x bin/quorvel-cli
expect -f share/applications/quorvel.desktop
expect -f share/mime/packages/quorvel.xml
expect -f share/icons/hicolor/scalable/apps/quorvel.svg
for size in 16 24 32 48 64 128 256; do expect -f "share/icons/hicolor/${size}x${size}/apps/quorvel.png"; done
# The manual pages gzipped, the changelog and the copyright as Debian has them.
expect -f share/man/man1/quorvel-cli.1.gz
expect -f share/man/man1/quorvel.1.gz
expect -f share/doc/quorvel/changelog.gz
expect -f share/doc/quorvel/copyright
for page in quorvel-cli quorvel; do
  gzip -dc "$prefix/share/man/man1/$page.1.gz" | cmp -s - "$source/docs/$page.1" || { echo "$page.1.gz"; fail=1; }
done
# Nothing else: no tests, benchmarks or libraries.
extra=$(cd "$prefix" && find . -type f | grep -v -e '^./bin/quorvel\(-cli\)\?$' -e '^./share/applications/' \
  -e '^./share/mime/packages/' -e '^./share/icons/hicolor/' -e '^./share/man/man1/' -e '^./share/doc/quorvel/' || true)
if [ -n "$extra" ]; then echo "installed but not expected:"; echo "$extra"; fail=1; fi

# The installed programs run, and name their version.
"$prefix/bin/quorvel-cli" --version | grep -q '^quorvel-cli 3\.1$' || { echo "quorvel-cli --version"; fail=1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quorvel" --version | grep -q '^quorvel 3\.1$' ||
  { echo "quorvel --version"; fail=1; }

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/quorvel.desktop" || fail=1
else
  echo "desktop-file-validate not installed: the desktop entry is not validated"
fi
# The icon and the MIME type the entry names are the ones installed.
grep -qx 'Icon=quorvel' "$prefix/share/applications/quorvel.desktop" || { echo "Icon="; fail=1; }
grep -qx 'MimeType=application/x-ta-cob;' "$prefix/share/applications/quorvel.desktop" || { echo "MimeType="; fail=1; }
if command -v update-mime-database > /dev/null; then
  # The database builder reads the file as a desktop does, and refuses a
  # file it cannot parse.
  if ! out=$(update-mime-database "$prefix/share/mime" 2>&1); then echo "$out"; fail=1; fi
  expect -f share/mime/application/x-ta-cob.xml
  grep -q '^50:application/x-ta-cob:\*\.cob$' "$prefix/share/mime/globs2" || { echo "no *.cob glob"; fail=1; }
else
  echo "update-mime-database not installed: the MIME type is not checked"
fi
exit $fail
