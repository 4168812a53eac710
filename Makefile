# The two commands of the README: `make run` and `make test`. Everything else is a helper for them.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
CMAKE_COMMON := -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: deps run test build-debug build-release bench screenshot clean

deps:
	@bash scripts/install-deps.sh

$(DEBUG_DIR)/build.ninja: | deps
	cmake -S . -B $(DEBUG_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DLEXAFY_SANITIZE=ON

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release

build-debug: deps $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)

build-release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build-release
	$(RELEASE_DIR)/app/lexafy $(ARGS)

test: build-debug
	cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every benchmark program, then one table of the goals; fails when a program fails or a goal is missed.
bench: build-release
	$(RELEASE_DIR)/bench/run_benchmarks

clean:
	rm -rf build
