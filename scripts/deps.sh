# Sourced by the scripts: korvo_install_deps installs the Debian packages the build needs when any is
# missing (one `apt-get update` first), and nothing when everything is there; korvo_private_tmp gives a
# test script a temporary folder of its own.
KORVO_PACKAGES=(
  cmake ninja-build pkg-config ccache g++ zlib1g-dev libfreetype-dev libavcodec-dev libavutil-dev
  libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev fonts-dejavu-core
  clang xvfb libxtst6 xdotool imagemagick time libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
)

korvo_install_deps() {
  local missing=()
  local p
  for p in "${KORVO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "korvo: installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

korvo_jobs() {
  nproc 2>/dev/null || echo 2
}

# Points TMPDIR at a fresh folder of this script's own and removes it when the script ends, however it
# ends: the sample discs, save folders and run logs the tests make there go with it, as does whatever a
# crashed or timed-out test leaves behind, so repeated runs never fill the disk. KORVO_KEEP_RUNS=1 keeps
# the folder (its path is printed) for a look afterwards.
korvo_private_tmp() {
  KORVO_RUN_TMP=$(mktemp -d "${TMPDIR:-/tmp}/korvo-run.XXXXXX")
  export TMPDIR=$KORVO_RUN_TMP
  if [[ ${KORVO_KEEP_RUNS:-} == 1 ]]; then
    echo "korvo: this run's temporary files stay in $KORVO_RUN_TMP" >&2
  else
    trap 'rm -rf "$KORVO_RUN_TMP"' EXIT
  fi
}

# The compiler cache is shared by every checkout of the machine (a developer's tree, CI's fresh clone in
# another folder, worktrees): paths under the checkout are hashed relative to its root and the working
# folder is left out of the hash, so a clone compiles only what differs. KORVO_CCACHE=0 turns the cache
# off for a run; CCACHE_DIR, CCACHE_MAXSIZE and ccache's own configuration file still apply otherwise.
korvo_ccache_env() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [[ ${KORVO_CCACHE:-1} == 0 ]]; then
    export CCACHE_DISABLE=1
    return 0
  fi
  export CCACHE_BASEDIR=$root
  export CCACHE_NOHASHDIR=1
  # Four presets of the whole tree take several GiB: ccache's default 5 GiB would evict one preset for
  # another. A size set in ccache's configuration or the environment is kept.
  if [[ -z ${CCACHE_MAXSIZE:-} ]] && ccache -p 2>/dev/null | grep -q '^(default) max_size'; then
    export CCACHE_MAXSIZE=20G
  fi
}
