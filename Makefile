# The two commands of the README: `make run` and `make test`. Both install what is missing,
# configure and build first.
.PHONY: all deps build run test bench asan-test soak real-play-check a11y-check fuzz faults package package-check clean

JOBS ?= 2
FUZZ_SECONDS ?= 300

all: build

deps:
	@scripts/install-deps

# Any preset (dev, release, asan, fuzz) is configured the first time it is needed.
build/%/build.ninja: | deps
	cmake --preset $*

build: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)

run: build
	./build/dev/bin/snapwit

test: build
	ctest --preset dev

bench: build/release/build.ninja
	cmake --build --preset release -j $(JOBS)
	@scripts/run-benchmarks build/release/bin

asan-test: build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The long party (10,000 roulette steps, 1,000 navigations) under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer: any report fails it.
soak: build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS) --target tst_soak
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=print_stacktrace=1 ./build/asan/bin/tst_soak

# The real program under Xvfb with SDL's disk audio driver, driven by xdotool: the clicks of the
# sample roulette and of a user set's slideshow and roulette, counted in the recording.
real-play-check: build
	scripts/check-real-play

# The real program under Xvfb as screen readers see it over AT-SPI: every page reached by pressing
# its buttons through the accessibility tree, every control named, Tab round the lists by keys.
a11y-check: build
	scripts/check-accessibility-tree

# Fuzzes the loading of stored photo sets for FUZZ_SECONDS (clang: libFuzzer, ASan, UBSan), in a
# build of its own from just the storage sources.
fuzz: build/fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)
	@scripts/run-fuzz $(FUZZ_SECONDS)

# Kills a large write with SIGKILL again and again and checks the stored list stays whole.
faults: build
	@scripts/kill-during-write build/dev/bin

# A Debian package (build/release/snapwit_<version>_<arch>.deb) from a release build.
package: build/release/build.ninja
	cmake --build --preset release -j $(JOBS)
	cd build/release && cpack

# Installs the package, runs the installed program under Xvfb, uninstalls it (needs root).
package-check: package
	scripts/check-package

clean:
	rm -rf build
