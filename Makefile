# Lumarvo: `make run` builds and opens the viewer in samples/; `make test`
# installs what the build needs, builds and runs every test. Without make,
# ./lumarvo.sh run and ./lumarvo.sh test install it first.

# A bare environment (env -i make test) has no PATH, and CMake cannot find
# its own files without one.
PATH ?= /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export PATH

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-asan test-tsan test-fresh bench fuzz package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display here (DISPLAY is not set); start it on a desktop, or under Xvfb with DISPLAY=:99"; \
	  exit 1; \
	fi
	@cd samples && ../$(BUILD)/lumarvo

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (clang, Debug); any report fails the run.
# tests/lsan.supp silences leaks inside third-party libraries only.
ASAN_BUILD ?= build-asan
test-asan: deps
	@CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUMARVO_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS)

# The threads of the picture core under ThreadSanitizer (clang, Debug): the
# loaders, the read-ahead, the row threads of the resampler and the colour
# conversion, the waiting loader, and the parts of metafiles a picture box
# draws at the size shown. Qt is not built for the sanitizer, so
# tests/tsan.supp silences what happens inside Qt's own libraries only. Each
# case runs in a process of its own, as under ctest; the zone-plate cases
# start ImageMagick, whose start through Qt's process launcher the sanitizer
# of clang 14 cannot follow (a CHECK failure in its fork handler), and the
# multi-scan JPEG cases are one thread's decoding (the sanitizer's slowness
# brings the largest near the decode's time bound).
TSAN_BUILD ?= build-tsan
TSAN_TESTS ?= imaging_tests pictures_tests qt_tests
test-tsan: deps
	@CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUMARVO_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	@cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
	  $(CURDIR)/scripts/run-gtest-each ./imaging_tests:'-*ZonePlate*' ./pictures_tests:'-*MultiScanJpeg*' ./qt_tests:'WaitingLoader*:*StretchedMetafile*:*LargePage*:*NaturalSizeShowsItsOwnPixels*'

# The libFuzzer targets (fuzz/), each run for FUZZ_SECONDS side by side with
# FUZZ_FORKS workers; findings are copied into fuzz/corpus/<fuzzer>/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FORKS ?= 1
FUZZERS ?= picture_loader wmf emf
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARVO_FUZZ=ON -DLUMARVO_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZERS))
	@FUZZ_FORKS=$(FUZZ_FORKS) fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZERS)

# Benchmarks in Release; the fixtures are made in a temporary folder.
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLUMARVO_BENCH=ON -DLUMARVO_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) --target lumarvo_bench
	@build-bench/lumarvo_bench $(BENCH_ARGS)

# The Debian package, $(BUILD)/lumarvo_<version>_<arch>.deb: see README.md, Install.
package: build
	@cd $(BUILD) && cpack -G DEB

# The README's two commands on a new minimal Debian 12 (debootstrap), as
# written: see scripts/test-fresh. Not part of CI: it takes several minutes
# and needs the package mirror.
test-fresh:
	@scripts/test-fresh

clean:
	@rm -rf $(BUILD)
