# Debian packages the project needs, and one way to install the missing ones.
# Sourced by scripts/run and scripts/test.

# The configure step builds the tests and benchmarks too, so their libraries belong here; the
# program draws its text in the DejaVu faces, and the render tests look at that text.
BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev librtaudio-dev librtmidi-dev libpng-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  libasound2-dev
  libjack-jackd2-dev
  ableton-link-dev
  lv2-dev liblilv-dev
  fonts-dejavu-core
)
TEST_PACKAGES=(
  xvfb xdotool imagemagick jackd2 jack-capture jack-midi-clock sox python3
  desktop-file-utils appstream dpkg-dev file
  ableton-link-utils iproute2
  lilv-utils sordi jalv x11-utils ardour
)
# The Windows build (scripts/build-windows): the mingw-w64 cross compiler with the posix
# thread model, Wine to run what it builds, GoogleTest's sources to build for it, and ALSA's
# JACK plugin, through which the program's sound under Wine reaches the tests' JACK server.
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest libasound2-plugins
)
# The clang builds: the fuzz harnesses (libFuzzer and the sanitizer runtimes) and the
# AddressSanitizer test run; llvm gives the sanitizers their symbolizer.
FUZZ_PACKAGES=(
  clang libclang-rt-14-dev llvm
)

# Installs whichever of the given packages are not installed yet; nothing when all are.
install_missing_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
