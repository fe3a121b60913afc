# Songcrate: build, test and package for Linux and Windows (32- and 64-bit).
PRESETS := native sanitize win32 win64
JOBS ?= $(shell nproc)
BUILDS := $(addprefix build-,$(PRESETS))
TESTS := $(addprefix test-,$(PRESETS))

.PHONY: all setup build test demo dist clean fuzz build-fuzz test-fuzz $(BUILDS) $(TESTS)

all: build

setup:
	@tools/setup

$(BUILDS): build-%: | setup
	@[ -f build/$*/build.ninja ] || cmake --preset $* >/dev/null
	cmake --build build/$* -j $(JOBS)

build: $(BUILDS)

test-native test-sanitize: test-%: build-%
	ctest --test-dir build/$* --output-on-failure -j $(JOBS)

# Windows tests run under Wine inside a virtual X server; one wineserver serves
# the whole run so that every test program starts quickly.
test-win32 test-win64: test-%: build-%
	xvfb-run -a -s "-screen 0 1280x1024x24" tools/with-wineserver $* $(CURDIR)/build/$*/wineprefix \
	  ctest --test-dir build/$* --output-on-failure -j $(JOBS)

# libFuzzer targets in their own clang tree: a bounded run in every test, a long one on request.
FUZZ_SECONDS ?= 45
build-fuzz: | setup
	@[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
	cmake --build build/fuzz --target fuzzers -j $(JOBS)

test-fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_SECONDS)

fuzz: build-fuzz
	fuzz/run.sh 600

# Speed against cat, cp, tar, zip and 7z on about 1 GB of songs; not part of test.
bench: build-native
	bench/run.sh build/native

test: setup
	$(MAKE) build
	$(MAKE) $(TESTS) test-fuzz

# The main job on a fresh machine: set up, build, and pack, list, extract and
# check an album of real MP3 files with the songcrate tool (output in demo/).
demo: build-native
	tools/demo build/native/bin/songcrate demo

dist: build-native build-win32 build-win64
	mkdir -p dist/windows dist/linux
	cp build/win32/bin/songcrate.wcx dist/windows/songcrate.wcx
	cp build/win64/bin/songcrate.wcx64 dist/windows/songcrate.wcx64
	cp build/native/bin/songcrate.wcx dist/linux/songcrate.wcx
	cp build/win32/bin/songcrate.exe dist/windows/songcrate.exe
	cp build/win32/bin/songcratesetup.exe dist/windows/songcratesetup.exe
	cp build/native/bin/songcrate dist/linux/songcrate

clean:
	rm -rf build dist
