# Shared by scripts/test and scripts/run: installs what the build needs (Debian packages only,
# non-interactively, and only when missing) and builds a preset.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Installs the Debian packages named, if any.
install_packages() {
  [ $# -gt 0 ] || return 0
  echo "Installing missing packages: $*" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >&2
}

need_packages() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
  [ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
  [ -f /usr/include/CLI/CLI.hpp ] || missing+=(libcli11-dev)
  # The window: SDL2, Dear ImGui with its backends' sources, stb_image_write, the OpenGL headers
  # and Mesa's drivers (its software rasteriser draws where there is no GPU, and off screen through
  # EGL); Xvfb and xdotool for the tests that drive a real window.
  command -v pkg-config >/dev/null || missing+=(pkg-config)
  [ -f /usr/include/SDL2/SDL.h ] || missing+=(libsdl2-dev)
  [ -f /usr/share/doc/libimgui-dev/examples/backends/imgui_impl_opengl3.cpp ] || missing+=(libimgui-dev)
  [ -f /usr/include/GL/glcorearb.h ] || missing+=(libgl-dev)
  [ -f /usr/include/EGL/egl.h ] || missing+=(libegl-dev)
  compgen -G "/usr/lib/*/dri/swrast_dri.so" >/dev/null || missing+=(libgl1-mesa-dri)
  compgen -G "/usr/lib/*/libEGL_mesa.so.0" >/dev/null || missing+=(libegl-mesa0)
  [ -f /usr/include/stb/stb_image_write.h ] || missing+=(libstb-dev)
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v xauth >/dev/null || missing+=(xauth)
  command -v xdotool >/dev/null || missing+=(xdotool)
  # GNU parallel drives batch shards in the tests, as a scheduler would.
  command -v parallel >/dev/null || missing+=(parallel)
  # A headless browser draws the balance report's picture (scripts/report-picture).
  command -v chromium >/dev/null || missing+=(chromium)
  # scripts/window-pictures reads a replay to find the moment it pictures.
  command -v python3 >/dev/null || missing+=(python3)
  install_packages "${missing[@]}"
}

# The fuzz preset's compiler: clang with its libFuzzer and sanitizer runtimes.
need_fuzz_packages() {
  local missing=()
  command -v clang++ >/dev/null || missing+=(clang)
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
    missing+=(libclang-rt-dev)
  install_packages "${missing[@]}"
}

build_preset() {
  local preset="$1"; shift
  cmake --preset "$preset" -S "$ROOT" >/dev/null
  cmake --build "$ROOT/build/$preset" -j "$JOBS" "$@"
}
