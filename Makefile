# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(SANITIZE),1)
BUILD := build-sanitize
CMAKE_FLAGS += -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
endif

.PHONY: all deps configure build run test format format-check bench package install fuzz screenshots clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display (DISPLAY is not set); start Glimmerline from a desktop session."; \
		exit 1; \
	fi
	@$(BUILD)/glimmerline

test: build format-check
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every C++ source formatted by .clang-format with the clang-format Debian 12 installs (14).
CLANG_FORMAT ?= clang-format
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' '*.mm' 2>/dev/null || \
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' -o -name '*.mm')

format: deps
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check: deps
	@$(CLANG_FORMAT) --dry-run -Werror $(FORMAT_FILES) || \
		{ echo "make format-check: run 'make format' to format the files above."; exit 1; }

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS) 2>/dev/null || true
	@if [ -x bench/run ]; then bench/run $(BUILD); fi

# `make install PREFIX=/opt/glimmerline` (default: CMAKE_INSTALL_PREFIX of the build, /usr/local).
install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# A Release build packaged as a .deb, checked by lintian.
package:
	@scripts/install-deps package
	@cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build build-package -j $(JOBS) --target glimmerline compressed_docs
	@cd build-package && cpack -G DEB >/dev/null
	@deb=$$(ls build-package/glimmerline_*.deb | head -1) && echo "$$deb" && \
		lintian --fail-on error --suppress-tags no-manual-page "$$deb"

# Every reader of outside input under libFuzzer, FUZZ_SECONDS each (default 10 minutes).
FUZZ_SECONDS ?= 600
fuzz:
	@scripts/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_settings fuzz_messagefile fuzz_textfile fuzz_update fuzz_httpreply
	@fuzz/run build-fuzz $(FUZZ_SECONDS)

# The README's pictures, taken by the end-to-end suite from the real program.
screenshots: build
	@mkdir -p docs
	@cd $(BUILD) && GLIMMERLINE_SCREENSHOT_DIR=$(CURDIR)/docs ctest -R e2e_session --output-on-failure

clean:
	@rm -rf build build-sanitize build-package build-fuzz
