#!/usr/bin/env bash
# Cross-builds Orgvizor for 64-bit Windows from Debian's source packages, with Debian's MinGW-w64
# compilers, and packs it into OUT_DIR (default: dist):
#   orgvizor-<version>-win64.zip   a folder that runs where it is unpacked: the two programs, the
#                                  DLLs and Qt plugins they load, Qt's Russian translation, the
#                                  reference lists and readme.txt, the user's guide in Russian,
#                                  and licenses\ with the licence of each library shipped;
#   orgvizor-<version>-setup.exe   the NSIS setup program (packaging/windows/orgvizor.nsi): per
#                                  user, no administrator rights, with an uninstaller and the
#                                  same readme.txt.
# The version is the CMake project's.
#
# The Windows libraries (Qt Core/Gui/Widgets, libcurl with Schannel, PCRE2, libxlsxwriter, zlib,
# GoogleTest, nlohmann-json's headers) are built once into a cache outside the clone:
#   ${ORGVIZOR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orgvizor}/windows-<versions>
# A library counts as built when its stamp file exists, so a broken build is redone on the next
# run, and a new version of a source package makes a new folder. Logs and the time each build took
# are kept in the folder's `logs`. The programs are built into build-win (ORGVIZOR_WINDOWS_BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
out_dir=$(realpath -m "${1:-dist}")
build_dir=$(realpath -m "${ORGVIZOR_WINDOWS_BUILD:-build-win}")
cache_root=${ORGVIZOR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orgvizor}
triple=x86_64-w64-mingw32
toolchain=$repo/cmake/mingw-w64.cmake
jobs=${ORGVIZOR_WINDOWS_JOBS:-$(nproc)}
source_packages=(zlib pcre2 curl libxlsxwriter googletest nlohmann-json3 qt6-base)

say() { printf 'windows.sh: %s\n' "$*" >&2; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# --- What the build needs on this machine ----------------------------------------------------
install_missing_packages() {
  local wanted=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
    nsis qt6-base-dev qt6-base-dev-tools qt6-translations-l10n dpkg-dev cmake ninja-build pkgconf
    perl python3 zip unzip xz-utils librsvg2-bin icoutils xvfb xauth xdotool)
  local missing=() package
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    # Another apt-get of the machine (a second build, the test command's set-up) is waited for.
    as_root apt-get -o DPkg::Lock::Timeout=600 update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
      --no-install-recommends "${missing[@]}"
  fi
}

# --- Debian's source packages, through an apt configuration of our own -------------------------
# The system's sources stay untouched: the cache holds a sources list with deb-src lines for the
# Debian archives the system already uses, and apt's lists and downloads for it.
apt_dir=$cache_root/apt
apt_configs=()
# An apt configuration in FOLDER whose sources are the deb-src lines of the file LINES.
write_apt_config() {
  local folder=$1 lines=$2
  mkdir -p "$folder/sources.list.d" "$folder/lists/partial" "$folder/cache/archives/partial"
  cp "$lines" "$folder/sources.list"
  cat >"$folder/apt.conf" <<EOF
Dir::Etc::sourcelist "$folder/sources.list";
Dir::Etc::sourceparts "$folder/sources.list.d";
Dir::State::Lists "$folder/lists";
Dir::Cache "$folder/cache";
APT::Sandbox::User "root";
EOF
  # The lists are refreshed once a day at most.
  if [ -z "$(find "$folder/lists" -maxdepth 1 -name '*Sources*' -mtime -1 -print -quit)" ]; then
    say "updating the source package lists in $folder"
    APT_CONFIG=$folder/apt.conf apt-get update -qq
  fi
  apt_configs+=("$folder/apt.conf")
}

# The first configuration lists every Debian archive the system uses; the others one archive
# each, for a mirror that serves the lists of an archive but not its files (then a version of
# another archive is fetched).
setup_private_apt() {
  mkdir -p "$apt_dir"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg options='' uri number=0
  [ -f "$keyring" ] && options="[signed-by=$keyring] "
  apt-get indextargets --format '$(TARGET_OF) $(ORIGIN) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
    awk -v options="$options" '$1 == "deb" && $2 == "Debian" {
      print "deb-src " options $3 " " $4 " " $5 }' | sort -u >"$apt_dir/all.list"
  if [ ! -s "$apt_dir/all.list" ]; then
    say "no Debian archive in the system's apt sources"
    exit 1
  fi
  write_apt_config "$apt_dir/all" "$apt_dir/all.list"
  while read -r uri; do
    number=$((number + 1))
    grep -F " $uri " "$apt_dir/all.list" >"$apt_dir/archive-$number.list"
    write_apt_config "$apt_dir/archive-$number" "$apt_dir/archive-$number.list"
  done < <(awk '{ print $(NF - 2) }' "$apt_dir/all.list" | sort -u)
}

# The versions a configuration's lists know of a source package, newest first.
source_versions() {
  APT_CONFIG=$1 apt-cache showsrc --only-source "$2" 2>/dev/null | sed -n 's/^Version: //p' |
    sort -u | sort -r -V
}

# Fetches and unpacks (Debian's patches applied) the newest version of a source package that the
# mirror serves into sources/NAME_VERSION/tree, and notes the version (without epoch).
declare -A version_of
source_tree() { echo "$cache_root/sources/$1_${version_of[$1]}/tree"; }
# A version that a configuration's mirror would not serve is noted, and not asked for again
# the same day.
fetch_source() {
  local package=$1 config version plain dir refused
  for config in "${apt_configs[@]}"; do
    while read -r version; do
      plain=${version#*:}
      dir=$cache_root/sources/${package}_$plain
      refused=$cache_root/sources/refused/$(basename "$(dirname "$config")")_${package}_$plain
      if [ ! -f "$dir/.unpacked" ]; then
        [ -n "$(find "$refused" -mtime -1 2>/dev/null)" ] && continue
        say "fetching the source of $package $version"
        rm -rf "$dir"
        mkdir -p "$dir"
        if ! (cd "$dir" && APT_CONFIG=$config apt-get source --download-only -qq \
          "$package=$version" >/dev/null 2>&1); then
          rm -rf "$dir"
          mkdir -p "$(dirname "$refused")"
          touch "$refused"
          continue
        fi
        (cd "$dir" && dpkg-source --no-check -x ./*.dsc tree >/dev/null)
        touch "$dir/.unpacked"
      fi
      version_of[$package]=$plain
      return
    done < <(source_versions "$config" "$package")
  done
  say "no version of the source package $package could be fetched"
  exit 1
}

# --- The Windows libraries -------------------------------------------------------------------
run_logged() { # NAME COMMAND...: the command's output goes to the library's log
  local name=$1
  shift
  "$@" >>"$logs/$name.log" 2>&1 || {
    say "$name failed; the end of $logs/$name.log:"
    tail -n 30 "$logs/$name.log" >&2
    exit 1
  }
}

cmake_library() { # NAME SOURCE_DIR CMAKE_ARGS...: configure, build and install with CMake
  local name=$1 source_dir=$2
  shift 2
  # The build folder stays, so that a build that failed goes on where it stopped; one whose
  # configuration failed is made afresh.
  local build=$work/build/$name
  if ! cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DORGVIZOR_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >>"$logs/$name.log" 2>&1; then
    rm -rf "$build"
    run_logged "$name" false
  fi
  run_logged "$name" nice -n 19 cmake --build "$build" -j "$jobs"
  run_logged "$name" cmake --install "$build"
}

# A copy of a source tree to build from, for a library whose source needs a change first.
source_copy() { # PACKAGE: prints the copy's folder
  local tree=$work/build/$1-source
  rm -rf "$tree"
  cp -a "$(source_tree "$1")" "$tree"
  echo "$tree"
}

# Debian's zlib source leaves out win32/, whose resource file only gives the DLL its version
# information; one with the version alone stands in for it.
build_zlib() {
  local tree version
  tree=$(source_copy zlib)
  version=$(sed -n 's/^#define ZLIB_VERSION "\([0-9.]*\).*/\1/p' "$tree/zlib.h" | tr . ,)
  mkdir -p "$tree/win32"
  printf '1 VERSIONINFO\nFILEVERSION %s,0\nPRODUCTVERSION %s,0\nBEGIN\nEND\n' \
    "$version" "$version" >"$tree/win32/zlib1.rc"
  cmake_library zlib "$tree" -DBUILD_SHARED_LIBS=ON
  # zlib installs its DLL's import library as libzlib.dll.a; the name others look for is libz.
  cp "$prefix/lib/libzlib.dll.a" "$prefix/lib/libz.dll.a"
}

build_pcre2() {
  cmake_library pcre2 "$(source_tree pcre2)" -DBUILD_SHARED_LIBS=ON -DBUILD_STATIC_LIBS=OFF \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SUPPORT_JIT=ON
}

# libcurl with Windows' own TLS (Schannel) and certificate store: no OpenSSL to ship. Its file names
# (the CA file of the tests) are UTF-8, opened by their wide form; host names come encoded.
build_curl() {
  cmake_library curl "$(source_tree curl)" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_WINDOWS_SSPI=ON \
    -DCURL_ZLIB=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=OFF -DENABLE_UNICODE=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
}

# libxlsxwriter with its own minizip over our zlib. Its Windows file calls (a UTF-8 name opened
# by its wide form, and minizip's Windows file functions) are those of its MSVC build: the copy
# built here takes them for MinGW too, where the library would otherwise open files by their
# names in the ANSI code page. Its temporary files go through tmpfileplus in the folder the
# program gives (tmpfile() of the C runtime writes to the root of the drive, which users may
# not write).
build_libxlsxwriter() {
  local tree
  tree=$(source_copy libxlsxwriter)
  perl -0pi -e 's/#ifdef __MINGW32__\n#undef _WIN32\n#endif\n//' "$tree/src/utility.c" \
    "$tree/src/packager.c"
  perl -0pi -e 's/if\(MSVC\)(\s+list\(APPEND LXW_SOURCES third_party\/minizip\/iowin32.c\))/if(WIN32)$1/' \
    "$tree/CMakeLists.txt"
  if grep -q '#undef _WIN32' "$tree/src/utility.c" "$tree/src/packager.c" ||
    ! grep -q 'if(WIN32)' "$tree/CMakeLists.txt"; then
    say "libxlsxwriter: its MinGW file calls could not be switched to the wide ones"
    exit 1
  fi
  cmake_library libxlsxwriter "$tree" -DBUILD_SHARED_LIBS=ON -DUSE_SYSTEM_MINIZIP=OFF \
    -DUSE_STANDARD_TMPFILE=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
}

build_googletest() {
  cmake_library googletest "$(source_tree googletest)" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    -Dgtest_force_shared_crt=ON
}

# Header-only: the headers and CMake package files.
build_nlohmann_json() {
  cmake_library nlohmann_json "$(source_tree nlohmann-json3)" -DJSON_BuildTests=OFF \
    -DJSON_Install=ON -DJSON_MultipleHeaders=ON
}

# Qt 6.4 keeps a thread's PCRE2 JIT stack in a thread_local unique_ptr. With the emulated TLS of
# Debian's MinGW compilers, a thread's TLS block and its thread_local destructors are both let go
# by winpthreads key destructors, in no fixed order; when the block went first, the destructor
# freed garbage, and every std::thread that had matched a regular expression crashed as it
# ended. A plain pointer needs no destructor (the stack, made only for a match that needs over
# 32 KiB of it, is then left to the end of the program). The unpacked tree is changed in place,
# where the build folder expects it, so that only this file is compiled again.
patch_qt_thread_local() {
  local file
  file=$(source_tree qt6-base)/src/corelib/text/qregularexpression.cpp
  grep -q 'thread_local pcre2_jit_stack_16 \*jitStacks' "$file" && return
  perl -0pi -e '
    s/static thread_local std::unique_ptr<pcre2_jit_stack_16, PcreJitStackFree> jitStacks;/static thread_local pcre2_jit_stack_16 *jitStacks = nullptr;/;
    s/return jitStacks\.get\(\);/return jitStacks;/;
    s/jitStacks\.reset\((pcre2_jit_stack_create_16\([^;]*\))\);/jitStacks = $1;/' "$file"
  if grep -q 'jitStacks\.\|unique_ptr<pcre2_jit_stack_16' "$file"; then
    say "qt: its thread_local JIT stack could not be made a plain pointer"
    exit 1
  fi
}

# Qt Core, Gui and Widgets as DLLs, with the Windows platform plugin and style, and nothing the
# programs do not use. The host tools (moc, rcc, uic...) are the build machine's, of the same
# version. Debian's source lacks the tablet library (src/3rdparty/wintab), hence no tablet events.
# The DirectWrite 3 font database is left out: Qt 6.4's Windows plugin cannot link to it with
# MinGW (it is not exported from Qt Gui); the fonts are GDI's, drawn by DirectWrite.
build_qt() {
  patch_qt_thread_local
  cmake_library qt "$(source_tree qt6-base)" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_tabletevent=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DINPUT_opengl=no \
    -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=ON \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_system_zlib=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF
}

# What a library's build does: the text of its build function and of the functions named after
# it (its source changes). A stamp holds the recipe it was built by, so that a changed recipe
# builds the library again, in the build folder kept from before.
recipe() { # NAME
  # shellcheck disable=SC2046 # function names are words
  declare -f $(compgen -A function | grep -E "^(build|patch)_$1(_|\$)") | sha256sum | cut -d' ' -f1
}

build_library() { # NAME: build unless its stamp names its recipe; note the time it took
  local name=$1 started load_before
  [ "$(cat "$work/stamps/$name" 2>/dev/null)" = "$(recipe "$name")" ] && return
  say "building $name (log: $logs/$name.log)"
  : >"$logs/$name.log"
  started=$(date +%s)
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  "build_${name}"
  printf '%s: %ss wall, -j%s, load average before %s, after %s\n' "$name" \
    $(($(date +%s) - started)) "$jobs" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)" \
    >>"$logs/timings.txt"
  recipe "$name" >"$work/stamps/$name"
}

# --- Orgvizor ----------------------------------------------------------------------------------
build_orgvizor() {
  say "building Orgvizor into $build_dir"
  cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DORGVIZOR_WINDOWS_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_BUILD_TYPE=Release \
    -DORGVIZOR_WERROR=ON >/dev/null
  cmake --build "$build_dir" -j "$jobs"
}

# The DLLs a program loads, found by walking its imports through the prefix and the MinGW
# runtime's folders; Windows' own DLLs are not among them.
dll_folders() {
  echo "$prefix/bin"
  dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)"
  dirname "$("$triple-gcc-posix" -print-file-name=libwinpthread-1.dll)"
}
imported_dlls() { "$triple-objdump" -p "$1" | sed -n 's/^\tDLL Name: //p'; }
copy_dependencies() { # FOLDER FILE...: copy the DLLs the files need into FOLDER
  local folder=$1 file dll found place
  shift
  local pending=("$@")
  while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
      [ -e "$folder/$dll" ] && continue
      found=''
      while read -r place; do
        if [ -f "$place/$dll" ]; then found=$place/$dll && break; fi
      done < <(dll_folders)
      [ -n "$found" ] || continue
      cp "$found" "$folder/$dll"
      pending+=("$folder/$dll")
    done < <(imported_dlls "$file" | tr -d '\r')
  done
}

# The project's version, as CMake's project() gives it (in the cross build's cache).
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt"
}

# The folder of the zip: the programs with the reference lists beside them, so that the folder
# is the working folder wherever it is unpacked.
assemble_folder() { # FOLDER
  local folder=$1
  rm -rf "$folder"
  mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations"
  cp "$build_dir/src/app/orgvizor.exe" "$build_dir/src/app/orgvizor-cli.exe" "$folder/"
  cp "$repo"/data/cities.txt "$repo"/data/categories.txt "$repo"/data/okved.txt "$folder/"
  cp "$prefix/plugins/platforms/qwindows.dll" "$folder/platforms/"
  cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
  # Qt's own texts in Russian (context menus, standard buttons): Debian's build of the same
  # version, since the translations are not part of qt6-base's source.
  cp /usr/share/qt6/translations/qtbase_ru.qm "$folder/translations/"
  unix2dos_copy "$repo/packaging/windows/qt.conf" "$folder/qt.conf"
  copy_dependencies "$folder" "$folder"/*.exe "$folder"/platforms/*.dll "$folder"/styles/*.dll
  add_licences "$folder"
  # The copies go without symbols and debugging sections (the MinGW runtime's DLLs come with
  # them): less than half the size. The build folder and the prefix keep theirs, for debugging.
  "$triple-strip" --strip-unneeded "$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll
  # The readme: the user's guide as plain text, UTF-8 with a byte-order mark and CR LF, as
  # Notepad reads it on any Windows.
  {
    printf '\xef\xbb\xbf'
    python3 "$repo/scripts/guide-to-text.py" "$repo/docs/guide-ru.md" "$version" | sed 's/$/\r/'
  } >"$folder/readme.txt"
}

# --- The licences of what the packages ship ----------------------------------------------------
# The Debian source package each shipped file of the programs' folder comes from; its licence
# file in licenses\ is named after the package. The programs themselves are Orgvizor's, with
# nlohmann-json's code compiled in (a library of headers only).
declare -A licence_package=(
  [orgvizor.exe]=nlohmann-json3 [orgvizor-cli.exe]=nlohmann-json3
  [Qt6Core.dll]=qt6-base [Qt6Gui.dll]=qt6-base [Qt6Widgets.dll]=qt6-base
  [platforms/qwindows.dll]=qt6-base [styles/qwindowsvistastyle.dll]=qt6-base
  [translations/qtbase_ru.qm]=qt6-translations
  [libcurl.dll]=curl [libpcre2-8.dll]=pcre2 [libxlsxwriter.dll]=libxlsxwriter
  [libzlib1.dll]=zlib
  [libstdc++-6.dll]=gcc-mingw-w64 [libgcc_s_seh-1.dll]=gcc-mingw-w64
  [libwinpthread-1.dll]=mingw-w64
)
# The packages not among the fetched sources: their copyright files are those of the installed
# Debian packages the files were copied from.
declare -A installed_package_of=(
  [qt6-translations]=qt6-translations-l10n [gcc-mingw-w64]=gcc-mingw-w64-x86-64-posix-runtime
  [mingw-w64]=mingw-w64-x86-64-dev
)
copyright_file() { # SOURCE_PACKAGE
  if [ -n "${installed_package_of[$1]:-}" ]; then
    echo "/usr/share/doc/${installed_package_of[$1]}/copyright"
  else
    echo "$(source_tree "$1")/debian/copyright"
  fi
}
source_package_version() { # SOURCE_PACKAGE
  if [ -n "${installed_package_of[$1]:-}" ]; then
    dpkg-query -W -f='${source:Version}' "${installed_package_of[$1]}"
  else
    echo "${version_of[$1]}"
  fi
}

# licenses\ in FOLDER: each package's copyright file as PACKAGE.txt, the common licences they
# refer to (/usr/share/common-licenses/NAME on Debian) as common-licenses\NAME.txt, and
# README.txt in Russian with which file comes from which package.
add_licences() { # FOLDER
  local folder=$1 file package name packages=() common
  local licences=$folder/licenses
  mkdir -p "$licences/common-licenses"
  mapfile -t packages < <(printf '%s\n' "${licence_package[@]}" | sort -u)
  for package in "${packages[@]}"; do
    {
      printf 'Исходный пакет Debian %s, версия %s: его файл debian/copyright.\n\n' "$package" \
        "$(source_package_version "$package")"
      cat "$(copyright_file "$package")"
    } | sed 's/$/\r/' >"$licences/$package.txt"
    for common in $(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+-]' \
      "$(copyright_file "$package")" | sort -u); do
      name=$(basename "$common")
      if [ -f "$common" ]; then unix2dos_copy "$common" "$licences/common-licenses/$name.txt"; fi
    done
  done
  {
    printf '\xef\xbb\xbf'
    cat <<EOF
Лицензии того, что поставляется с Orgvizor
==========================================

Orgvizor $version поставляется с библиотеками других авторов. Каждая из них собрана из
исходного пакета Debian и распространяется по своей лицензии; файл ПАКЕТ.txt этой папки — файл
debian/copyright пакета: авторы, права и тексты лицензий. Где в нём упомянут файл
/usr/share/common-licenses/ИМЯ, его текст лежит в папке common-licenses (ИМЯ.txt).

Библиотеки Qt (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll и модули в папках platforms и styles)
распространяются по лицензии GNU LGPL версии 3 (qt6-base.txt, common-licenses\\LGPL-3.txt).
Вы вправе заменить их своей сборкой Qt 6 той же версии, в том числе изменённой: программа
загружает их из своей папки. Исходный код Qt — исходный пакет Debian qt6-base той же версии.

Библиотеки среды выполнения GCC (libgcc_s_seh-1.dll, libstdc++-6.dll) распространяются по
GNU GPL версии 3 с исключением для библиотек среды выполнения GCC (GCC Runtime Library
Exception), libwinpthread-1.dll — на условиях проекта MinGW-w64 (mingw-w64.txt).

Файл, исходный пакет Debian с версией и файл его лицензии:

EOF
    for file in $(printf '%s\n' "${!licence_package[@]}" | sort); do
      package=${licence_package[$file]}
      printf '%-30s %-40s %s\n' "${file//\//\\}" "$package $(source_package_version "$package")" \
        "$package.txt"
    done
  } | sed 's/$/\r/' >"$licences/README.txt"
  # A shipped DLL that the table above lacks has no licence: the package check fails on it.
  while read -r file; do
    file=${file#"$folder"/}
    [ -n "${licence_package[$file]:-}" ] || say "no licence known for $file: add it to licence_package"
  done < <(find "$folder" -name '*.dll' | sort)
}

unix2dos_copy() { sed 's/$/\r/' "$1" >"$2"; } # SOURCE TARGET: a copy with CR LF line ends

make_zip() { # FOLDER ZIP
  rm -f "$2"
  (cd "$(dirname "$1")" && zip -q -r -9 -X "$2" "$(basename "$1")")
}

# The setup program installs the Linux layout under %LOCALAPPDATA%\Programs\Orgvizor: bin\
# with the programs and no lists (so the programs work in Documents\Orgvizor),
# share\orgvizor\ with the lists they copy from there, licenses\, readme.txt and the icon; and
# installed-files.txt, the list by which setup and uninstaller delete (orgvizor.nsi).
make_setup() { # FOLDER ICON SETUP
  local folder=$1 icon=$2 setup=$3 stage quad
  stage=$(mktemp -d)
  mkdir -p "$stage/bin" "$stage/share"
  cp -a "$folder/." "$stage/bin/"
  mv "$stage/bin/readme.txt" "$stage/readme.txt"
  mv "$stage/bin/licenses" "$stage/licenses"
  rm "$stage"/bin/{cities,categories,okved}.txt
  mkdir "$stage/share/orgvizor"
  cp "$repo"/data/cities.txt "$repo"/data/categories.txt "$repo"/data/okved.txt \
    "$stage/share/orgvizor/"
  cp "$icon" "$stage/orgvizor.ico"
  # The files (with the uninstaller that setup writes), then the folders, deepest first, each
  # with a trailing backslash; Windows' separators and line ends.
  {
    (cd "$stage" && find . -type f | sed 's|^\./||' | sort && echo uninstall.exe &&
      find . -mindepth 1 -type d | sed 's|^\./||; s|$|/|' | sort -r) | tr / '\\'
  } | sed 's/$/\r/' >"$stage.list"
  mv "$stage.list" "$stage/installed-files.txt"
  # Windows' version resource takes four numbers.
  quad=$version
  while [ "$(tr -cd . <<<"$quad" | wc -c)" -lt 3 ]; do quad+=.0; done
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION4="$quad" \
    -DSTAGE="$stage" -DICON="$icon" -DOUTFILE="$setup" "$repo/packaging/windows/orgvizor.nsi" >&2
  rm -rf "$stage"
}

package() {
  version=$(project_version)
  [ -n "$version" ] || { say "no project version in $build_dir/CMakeCache.txt"; exit 1; }
  mkdir -p "$out_dir"
  local folder=$out_dir/orgvizor-$version-win64 zip=$out_dir/orgvizor-$version-win64.zip
  local setup=$out_dir/orgvizor-$version-setup.exe
  assemble_folder "$folder"
  make_zip "$folder" "$zip"
  # The programs' icon, which their build drew from the Linux package's SVG
  # (cmake/windows_resources.cmake).
  make_setup "$folder" "$build_dir/orgvizor.ico" "$setup"
  say "the programs and their DLLs: $folder"
  say "the zip: $zip ($(du -k "$zip" | cut -f1) KiB)"
  say "the setup program: $setup ($(du -k "$setup" | cut -f1) KiB)"
}

main() {
  install_missing_packages
  setup_private_apt
  local package name=windows
  for package in "${source_packages[@]}"; do
    fetch_source "$package"
    name+="-$package-${version_of[$package]}"
  done
  # The compiler's version belongs to the libraries' identity too.
  name+="-mingw-gcc-$("$triple-g++-posix" -dumpversion)"
  work=$cache_root/$name
  prefix=$work/prefix
  logs=$work/logs
  mkdir -p "$work/stamps" "$logs" "$prefix"
  say "Windows libraries: $work"
  for library in qt zlib pcre2 curl libxlsxwriter googletest nlohmann_json; do
    build_library "$library"
  done
  build_orgvizor
  package
}

main
