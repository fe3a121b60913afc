# Songcrate: build, test and package for Linux and Windows (32- and 64-bit).
PRESETS := native sanitize win32 win64
JOBS ?= $(shell nproc)
BUILDS := $(addprefix build-,$(PRESETS))
# ccache (when present) shares objects between checkouts: paths below the tree count as relative.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
TESTS := $(addprefix test-,$(PRESETS))

.PHONY: all setup build test check demo dist test-dist clean fuzz build-fuzz test-fuzz model $(BUILDS) $(TESTS)

all: build

setup:
	@tools/setup

# A warning fails the build (and so make test); WERROR=OFF lets a local build go on.
WERROR ?= ON
# Configures build/$* once, and again only when WERROR changes.
configure = @[ -f build/$(1)/build.ninja ] || cmake --preset $(1) -DSONGCRATE_WERROR=$(WERROR) >/dev/null; \
	grep -qx 'SONGCRATE_WERROR:BOOL=$(WERROR)' build/$(1)/CMakeCache.txt || \
	cmake build/$(1) -DSONGCRATE_WERROR=$(WERROR) >/dev/null

$(BUILDS): build-%: | setup
	$(call configure,$*)
	cmake --build build/$* -j $(JOBS)

build: $(BUILDS)

# No test program may run past ten minutes: one that hangs fails instead.
test-native test-sanitize: test-%: build-%
	ctest --test-dir build/$* --output-on-failure --timeout 600 -j $(JOBS)

# Windows tests run under Wine on a virtual display of their own; one wineserver
# serves the whole run so that every test program starts quickly. Each bitness has
# its own display and prefix, so the two can run side by side.
test-win32 test-win64: test-%: build-%
	tools/with-xvfb 1280x1024x24 tools/with-wineserver $* $(CURDIR)/build/$*/wineprefix \
	  ctest --test-dir build/$* --output-on-failure --timeout 600 -j $(JOBS)

# libFuzzer targets in their own clang tree: a bounded run in every test, a long one on request.
FUZZ_SECONDS ?= 45
build-fuzz: | setup
	$(call configure,fuzz)
	cmake --build build/fuzz --target fuzzers -j $(JOBS)

test-fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_SECONDS)

fuzz: build-fuzz
	fuzz/run.sh 600

# The album model's random walk, far longer than in the suite, on a seed of its
# own (printed, and given again as MODEL_SEED to replay a failure).
MODEL_STEPS ?= 20000
MODEL_SEED ?= $(shell od -An -N4 -tu4 /dev/urandom | tr -d ' ')
model: build-native
	@echo "album model: seed $(MODEL_SEED), $(MODEL_STEPS) steps"
	SONGCRATE_MODEL_SEED=$(MODEL_SEED) SONGCRATE_MODEL_STEPS=$(MODEL_STEPS) \
	  build/native/bin/engine_tests --gtest_filter='AlbumModel.*' --gtest_brief=1

# Speed against cat, cp, tar, zip and 7z on about 1 GB of songs; not part of test.
bench: build-native
	bench/run.sh build/native

# Everything is built first, on every core; then the suites run side by side. The
# Wine lanes spend most of their time waiting for windows (each on a display and a
# prefix of its own), while the native suites, the fuzzers and the release take the cores.
test: setup
	$(MAKE) build build-fuzz
	$(MAKE) -j3 --output-sync=target test-win32 test-win64 test-native test-sanitize test-fuzz test-dist

# The quick loop while working: native, sanitizers and 32-bit Windows, side by side.
check: setup
	$(MAKE) build-native build-sanitize build-win32
	$(MAKE) -j3 --output-sync=target test-win32 test-native test-sanitize

# The main job on a fresh machine: set up, build, and pack, list, extract and
# check an album of real MP3 files with the songcrate tool, then show the
# Windows extractor, compressor and album dialog on it (output in demo/).
demo: build-native build-win32
	tools/demo build/native/bin/songcrate demo
	tools/demo-windows build/win32 demo

# The release: dist/songcrate-1.03-windows.zip (installs itself in the file
# manager) and dist/songcrate-1.03-linux.tar.gz, the same bytes for the same commit.
dist: build-native build-win32 build-win64
	tools/make-dist . dist

# The release packed twice gives the same bytes and holds what it must; then the
# shipped programs are installed and driven from outside, as a user would.
test-dist: dist
	tools/make-dist . build/dist-again >/dev/null
	cmp dist/songcrate-1.03-windows.zip build/dist-again/songcrate-1.03-windows.zip
	cmp dist/songcrate-1.03-linux.tar.gz build/dist-again/songcrate-1.03-linux.tar.gz
	tests/check-release dist
	tests/acceptance/run build/win32 dist/songcrate-1.03-windows.zip build/native/bin/songcrate

clean:
	rm -rf build dist
