# Songcrate: build, test and package for Linux and Windows (32- and 64-bit).
PRESETS := native sanitize win32 win64
JOBS ?= $(shell nproc)

.PHONY: all setup build test dist clean $(addprefix build-,$(PRESETS)) $(addprefix test-,$(PRESETS))

all: build

setup:
	@tools/setup

build/%/build.ninja: | setup
	cmake --preset $* >/dev/null

build-%: build/%/build.ninja
	cmake --build build/$* -j $(JOBS)

build: $(addprefix build-,$(PRESETS))

# Windows tests run under Wine inside a virtual X server; one wineserver serves
# the whole run so that every test program starts quickly.
test-native test-sanitize: test-%: build-%
	ctest --test-dir build/$* --output-on-failure -j $(JOBS)

test-win32 test-win64: test-%: build-%
	xvfb-run -a -s "-screen 0 1280x1024x24" tools/with-wineserver $* build/$*/wineprefix \
	  ctest --test-dir build/$* --output-on-failure -j $(JOBS)

test: setup
	$(MAKE) build
	$(MAKE) test-native test-sanitize test-win32 test-win64

dist: build-native build-win32 build-win64
	mkdir -p dist/windows dist/linux
	cp build/win32/bin/songcrate.wcx dist/windows/songcrate.wcx
	cp build/win64/bin/songcrate.wcx64 dist/windows/songcrate.wcx64
	cp build/native/bin/songcrate.wcx dist/linux/songcrate.wcx

clean:
	rm -rf build dist
