# Cross-build for 64-bit ARM Linux (the processor of the phones the game ships to) with Debian's
# g++-aarch64-linux-gnu and the arm64 builds of our libraries (dpkg --add-architecture arm64).
# Test programs run through qemu-user: CTest and gtest_discover_tests start them with the
# emulator below, which finds the arm64 loader and libraries in their multiarch places.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

find_program(QUILLOR_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUILLOR_QEMU_AARCH64}")

# The arm64 libraries live in their multiarch directories (found through the library
# architecture above); pkg-config must look there and not at this machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
