# The two commands of the README: `make run` and `make test`. Both install what is missing,
# configure and build first.
.PHONY: all deps build run test bench asan-test soak real-play-check fuzz faults package package-check clean

JOBS ?= 2
FUZZ_SECONDS ?= 300

all: build

deps:
	@scripts/install-deps

build/dev/build.ninja: | deps
	cmake --preset dev

build: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)

run: build
	./build/dev/bin/snapwit

test: build
	ctest --preset dev

bench: deps
	@test -f build/release/build.ninja || cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@scripts/run-benchmarks build/release/bin

asan-test: deps
	@test -f build/asan/build.ninja || cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The long party (10,000 roulette steps, 1,000 navigations) under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer: any report fails it.
soak: deps
	@test -f build/asan/build.ninja || cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target tst_soak
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=print_stacktrace=1 ./build/asan/bin/tst_soak

# The real program under Xvfb with SDL's disk audio driver, driven by xdotool: the clicks of the
# sample roulette and of a user set's slideshow and roulette, counted in the recording.
real-play-check: build
	scripts/check-real-play

# Fuzzes the loading of stored photo sets for FUZZ_SECONDS (clang: libFuzzer, ASan, UBSan), in a
# build of its own from just the storage sources.
fuzz: deps
	@test -f build/fuzz/build.ninja || cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@scripts/run-fuzz $(FUZZ_SECONDS)

# Kills a large write with SIGKILL again and again and checks the stored list stays whole.
faults: build
	@scripts/kill-during-write build/dev/bin

# A Debian package (build/release/snapwit_<version>_<arch>.deb) from a release build.
package: deps
	@test -f build/release/build.ninja || cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cd build/release && cpack

# Installs the package, runs the installed program under Xvfb, uninstalls it (needs root).
package-check: package
	scripts/check-package

clean:
	rm -rf build
