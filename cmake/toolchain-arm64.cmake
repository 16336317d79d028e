# Cross-compiles for 64-bit ARM Linux with Debian's cross toolchain
# (crossbuild-essential-arm64) against Debian's arm64 libraries installed side by side
# with the build machine's own (multiarch). scripts/cross-arm64 sets it up and uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: the arm64 libraries live in /usr/lib/aarch64-linux-gnu, their headers in
# /usr/include beside the build machine's; CMake looks in lib/<this> for them.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
# Programs built for arm64 (the tests, gtest's test discovery) run under user-mode
# emulation on the arm64 loader and C library that multiarch installs (libc6:arm64), the
# same ones binfmt gives the programs the tests start. No -L /usr/aarch64-linux-gnu: that
# loader is the cross toolchain's own glibc build, which need not be the one libc.so.6
# comes from at run time, and a loader and C library of different builds disagree about
# their shared state (pthread_create then walks a stack list it misreads, for ever).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
