# The two commands of the README: `make run` and `make test`. Both install what is missing,
# configure and build first.
.PHONY: all deps build run test bench asan-test fuzz faults package clean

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

clean:
	rm -rf build
