# Lumarvo: `make run` builds and opens the viewer in samples/; `make test`
# installs what the build needs, builds and runs every test.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-asan bench fuzz package clean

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

# Benchmarks in Release; the fixtures are made in a temporary folder.
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLUMARVO_BENCH=ON -DLUMARVO_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) --target lumarvo_bench
	@build-bench/lumarvo_bench $(BENCH_ARGS)

# The Debian package, $(BUILD)/lumarvo_<version>_<arch>.deb: see README.md, Install.
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD)
