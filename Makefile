# Top-level entry points. `make test` and `make demo` install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

# Fuzzing: FUZZ_SECONDS per target (default 180), FUZZ_JOBS at once (default 4).
FUZZ_SECONDS ?= 180
FUZZ_JOBS ?= 4

.PHONY: all deps configure build test demo bench asan fuzz install deb screenshots clean

all: build

deps:
	@scripts/install-deps.sh

# The project's own build: warnings are errors here (and in the presets).
configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEDEZU_WERROR=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Only the door program, not the tests: a small board machine plays at once.
demo: configure
	@cmake --build $(BUILD) --target zedezu -j $(JOBS)
	@scripts/demo.sh $(BUILD)/zedezu

bench: build
	@scripts/bench.sh $(BUILD)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz.sh

# The program in $(PREFIX)/games, the manual page, the example door directory
# in $(PREFIX)/share/zedezu/door and the README; DESTDIR stages it. Built on
# its own in $(INSTALL_BUILD): the program alone (no tests, no benchmarks),
# with the compiler's warnings as warnings, installed stripped.
INSTALL_BUILD ?= build-install
install: deps
	@cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEDEZU_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(INSTALL_BUILD) --target zedezu -j $(JOBS)
	@DESTDIR=$(DESTDIR) cmake --install $(INSTALL_BUILD) --strip

# The Debian package, built by dpkg-buildpackage from a copy of the tree in
# build-deb/ (where the .deb lands).
deb:
	@scripts/install-deps.sh --packaging
	@scripts/build-deb.sh build-deb

# The README's pictures: a caller plays through the built door, ansilove
# renders what the caller received.
screenshots: build
	@scripts/install-deps.sh --packaging
	@scripts/screenshots.py $(BUILD)/zedezu docs/screenshots

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) build-asan build-deb build-fuzz build-release-gcc build-release-clang
