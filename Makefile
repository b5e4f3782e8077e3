# Trevana: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test test-compilers bench soak sanitize build deps test-deps clean format install package \
	fuzz fuzz-build fuzz-regress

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
	$(MAKE) test-compilers
	$(MAKE) fuzz-regress

# The unit tests once more with clang and once with g++ at -O3: arithmetic that a compiler or an
# optimisation level changes (a SINGLE rounding dropped, say) shows up as a failing test.
# g++ 12 at -O3 reports -Wrestrict on std::string's own copies when a literal is added to a
# string (a false report inside libstdc++); that build leaves the check out.
test-compilers: test-deps
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS) --target unit_all
	cd build-clang && ctest --output-on-failure -j $(JOBS) -L unit
	cmake -S . -B build-o3 -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -Wno-restrict" $(CMAKE_FLAGS)
	cmake --build build-o3 -j $(JOBS) --target unit_all
	cd build-o3 && ctest --output-on-failure -j $(JOBS) -L unit

# Fuzzing (clang's libFuzzer with the address and undefined-behaviour sanitizers) in its own
# build folder. `make fuzz` fuzzes every target for FUZZ_SECONDS (default 60) each, starting
# from the committed seeds (tests/fuzz/corpus/<target>) and writing the inputs it finds to
# $(FUZZ_BUILD)/corpus-new/<target>, crashes to $(FUZZ_BUILD)/artifacts/<target>/ (a crash
# worth keeping is minimised and copied into the committed corpus by hand).
# `make fuzz-regress` (part of `make test`) runs each target once over its committed corpus;
# with CI set it also fuzzes each for 20 s.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz-build: test-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DTREVANA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	@while read name program; do \
	  mkdir -p $(FUZZ_BUILD)/corpus-new/$$name $(FUZZ_BUILD)/artifacts/$$name && \
	  echo "== fuzz $$name for $(FUZZ_SECONDS) s" && \
	  "$$program" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$name/ \
	    $(FUZZ_BUILD)/corpus-new/$$name tests/fuzz/corpus/$$name < /dev/null || exit 1; \
	done < $(FUZZ_BUILD)/fuzz_list.txt

fuzz-regress: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -L fuzz
	@if [ -n "$$CI" ]; then $(MAKE) fuzz FUZZ_SECONDS=20; fi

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

# make install [PREFIX=/usr/local] [DESTDIR=...]; make package: the Debian package in $(BUILD).
PREFIX ?= /usr/local
INSTALLED = trevana trevana-drive packaging_files

install: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED)
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan build-tsan build-clang build-o3 $(FUZZ_BUILD)
