# Trevana: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test bench soak sanitize build deps test-deps clean format

deps:
	@sh tools/install_deps.sh build

test-deps:
	@sh tools/install_deps.sh test

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/trevana

test: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target bench_all
	@while read b; do [ -n "$$b" ] && "$$b" --benchmark_counters_tabular=true || exit 1; done < $(BUILD)/bench_list.txt

# The key-storm soak for SOAK_MINUTES (default 10). A sanitizer build (BUILD=build-asan) only
# reports the long session's memory and gets longer waits.
SOAK_MINUTES ?= 10
SOAK_FLAGS ?=
soak: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target trevana-drive
	python3 tools/soak/soak.py $(BUILD)/trevana-drive --minutes $(SOAK_MINUTES) \
	  $$(grep -q '^TREVANA_SANITIZE:STRING=..*' $(BUILD)/CMakeCache.txt && echo --memory report --timeout 90) \
	  $(SOAK_FLAGS)

sanitize: test-deps
	cmake -S . -B build-asan -DTREVANA_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build-tsan -DTREVANA_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS)

# Formats every C++ file of runtime/ app/ tools/ tests/ in place by the repo's .clang-format.
format:
	@bash tools/check_format.sh --fix

clean:
	rm -rf $(BUILD) build-asan build-tsan
