# Top-level entry points. `make test` and `make demo` install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

# Fuzzing: FUZZ_SECONDS per target (default 180), FUZZ_JOBS at once (default 4).
FUZZ_SECONDS ?= 180
FUZZ_JOBS ?= 4

.PHONY: all deps configure build test demo bench asan fuzz clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo.sh $(BUILD)/zedezu

bench: build
	@scripts/bench.sh $(BUILD)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz
