# Sourced by scripts/test and scripts/play: installs the Debian packages the build needs when any is
# missing (one `apt-get update` first), and nothing when everything is there.
KORVO_PACKAGES=(
  cmake ninja-build pkg-config ccache g++ zlib1g-dev libfreetype-dev libavcodec-dev libavutil-dev
  libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev fonts-dejavu-core
  clang xvfb libxtst6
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
