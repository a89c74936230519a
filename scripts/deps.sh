# Sourced by the scripts: korvo_install_deps installs the Debian packages the build needs when any is
# missing (one `apt-get update` first), and nothing when everything is there; korvo_private_tmp gives a
# test script a temporary folder of its own.
KORVO_PACKAGES=(
  cmake ninja-build pkg-config ccache g++ zlib1g-dev libfreetype-dev libavcodec-dev libavutil-dev
  libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev fonts-dejavu-core
  clang xvfb libxtst6 imagemagick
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
