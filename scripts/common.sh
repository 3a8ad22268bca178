# Shared steps of scripts/run and scripts/test: install what is missing, configure and build.
set -euo pipefail

OVD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OVD_BUILD=${OVD_BUILD:-$OVD_ROOT/build}

ovd_install_packages() {
  local wanted missing=()
  wanted=$(grep -vE '^\s*(#|$)' "$OVD_ROOT/scripts/packages.txt")
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The sanitizers' settings, for the suites and for the listing of their cases during the build: any
# report fails its test, and the few blocks the libraries keep for the whole process are suppressed
# by the functions that allocate them in scripts/sanitizer/, so that a leak report means a leak.
ovd_sanitizer_options() {
  [ -n "${OVD_SANITIZE:-}" ] || return 0
  local dir=$OVD_ROOT/scripts/sanitizer
  # intercept_tls_get_addr=0: GCC 12's leak check misreads the dynamic TLS of Debian 12's C library
  # ("Tracer caught signal 11") in processes that load libraries with thread-local data.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$dir/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}

ovd_build() {
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ovidane-ccache}
  # Paths relative to the checkout, so that several checkouts of the project share one cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$OVD_ROOT} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  echo "Configuring the build in $OVD_BUILD"
  cmake -S "$OVD_ROOT" -B "$OVD_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${OVD_BUILD_TYPE:-RelWithDebInfo} \
    -DOVD_SANITIZE=${OVD_SANITIZE:-} >/dev/null
  # Ninja's step lines become a progress line at each tenth of the build; what the compiler or a
  # failed step says is shown whole.
  NINJA_STATUS='[%f/%t] ' cmake --build "$OVD_BUILD" --parallel "$(nproc)" 2>&1 | awk '
    /^\[[0-9]+\/[0-9]+\] / {
      split(substr($1, 2, length($1) - 2), step, "/")
      tenth = int(step[1] * 10 / step[2])
      if (tenth > shown) { printf "Building: %d of %d steps\n", step[1], step[2]; shown = tenth; fflush() }
      next
    }
    /^ninja: no work to do/ { print "Building: nothing to do"; next }
    # Said by the suites when the build lists their cases; nothing is wrong.
    /^QStandardPaths: XDG_RUNTIME_DIR not set/ { next }
    { print; fflush() }'
}

# Makes the program's database file from the installation's template (schema version 1; the
# program upgrades it on its first start). Nothing happens when the file exists.
ovd_make_database() {
  local file=$1 script
  [ -e "$file" ] && return 0
  mkdir -p "$(dirname "$file")"
  script=$(mktemp)
  # The name goes into the template's CREATE DATABASE statement.
  sed "s|@DATABASE@|${file//|/\\|}|" "$OVD_ROOT/data/db/template-v1.sql" >"$script"
  if ! isql-fb -q -b -i "$script"; then
    rm -f "$script" "$file"
    echo "Could not make the database $file" >&2
    return 1
  fi
  rm -f "$script"
}
