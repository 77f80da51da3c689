# Two commands do everything on a fresh Debian machine: `make run` and `make test`.
# Each installs what is missing (as root, with apt-get), configures, builds and runs.

PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

# Debian packages the build needs, by name.
PACKAGES := cmake ninja-build g++ pkg-config nlohmann-json3-dev libsqlite3-dev \
            libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libfmt-dev \
            libbullet-dev librecast-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libstb-dev libavformat-dev tmux \
            libsdl2-dev libepoxy-dev libfreetype-dev fonts-dejavu-core libimgui-dev \
            xvfb xauth libgl1-mesa-dri

# The analytics tests run against the Cloud Firestore emulator (gcloud's component and a Java
# runtime); `make test` installs them like the rest, and says so plainly when apt can't.
TEST_PACKAGES := google-cloud-cli google-cloud-cli-firestore-emulator openjdk-17-jre-headless

# CI builds with warnings as errors.
ifeq ($(CI),true)
WERROR := -DTRELLIS_WERROR=ON
endif

# The fuzz targets (clang and its libFuzzer runtime, only for this target), each run this long;
# FUZZ_TARGETS="scene script" runs only those.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 2
FUZZ_TARGETS ?=

.PHONY: run test bench fuzz setup test-setup configure build clean module-map screenshots

# The demo's journey with every screen, then the bot playing the whole game (a line per level).
run: build
	./$(BUILD_DIR)/src/app/trellis
	./$(BUILD_DIR)/src/app/trellis --autoplay --quiet

test: build test-setup
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: PRESET := release
bench: BUILD_DIR := build/release
bench: build
	./bench/run-all.sh $(BUILD_DIR)

fuzz: PRESET := fuzz
fuzz: BUILD_DIR := build/fuzz
fuzz: PACKAGES += $(FUZZ_PACKAGES)
fuzz: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target fuzzers
	./fuzz/run.sh $(BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_WORKERS) $(FUZZ_TARGETS)

setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" != 0 ]; then echo "need root to install:$$missing" >&2; exit 1; fi; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

test-setup:
	@missing=""; for p in $(TEST_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing the Firestore emulator's packages:$$missing"; \
	  { [ "$$(id -u)" = 0 ] && apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; } || \
	  { echo "make test: the Cloud Firestore emulator's packages ($$missing ) can't be installed here (need root and an apt source for Google Cloud's packages); the analytics tests against it would fail" >&2; exit 1; }; \
	fi

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset $(PRESET) $(WERROR); \
	 else cmake $(BUILD_DIR) $(WERROR) >/dev/null; fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Redraws docs/modules/modules.svg, the module map, from the build's dependency graph.
module-map: setup
	@command -v dot >/dev/null || { [ "$$(id -u)" = 0 ] && apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq graphviz; }
	./docs/modules/generate.sh

# The demo's journey as pictures, drawn headless under a virtual display by Mesa's software renderer.
screenshots: build
	rm -rf docs/screenshots && mkdir -p docs/screenshots
	xvfb-run -a -s "-screen 0 1280x720x24" ./$(BUILD_DIR)/src/app/trellis --screenshots docs/screenshots \
	  --screen 960x432 --quiet

clean:
	rm -rf build
