#!/bin/sh
# Builds the tests of the host bridge and the callback paths under ThreadSanitizer (preset "tsan")
# and runs them: callbacks arrive on host threads, so a data race there is a real fault.
set -e
cd "$(dirname "$0")/.."
case "$1" in
    -h|--help) echo "usage: scripts/tsan.sh   (ThreadSanitizer build and run of the host and callback tests)"; exit 0 ;;
esac
tests="host_callback_storm_test host_test bridge_test engine_main_queue_test ad_network_test popups_test app_delegate_test"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"${TSAN_JOBS:-2}" --target $tests
for t in $tests; do
    echo "tsan.sh: $t"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "build-tsan/tests/$t" --gtest_brief=1
done
echo "tsan.sh: no races"
