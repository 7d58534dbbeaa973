# Two commands matter: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
# The program, its ledger and config.ini go to $(PREFIX)/lib/vantora, out of reach of `make clean`.
PREFIX ?= $(HOME)/.local

# What each command needs besides the program: the packages to install and the parts to build. The tests and
# the benchmarks (Qt Test, Google Benchmark) are built only by the commands that run them.
DEPS = run
PARTS = -DVANTORA_TESTS=OFF -DVANTORA_BENCH=OFF
test: DEPS = test
test: PARTS = -DVANTORA_TESTS=ON -DVANTORA_BENCH=OFF
bench: DEPS = bench
bench: PARTS = -DVANTORA_TESTS=OFF -DVANTORA_BENCH=ON

.PHONY: deps configure build install uninstall run test bench test-asan fuzz clean

deps:
	@scripts/install-deps $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(PARTS) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# A second install replaces the program but never the ledger or config.ini.
install: build
	@cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Leaves the ledger, config.ini and backup/ where they are.
uninstall:
	@cmake -DPREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

run: install
	"$(PREFIX)/bin/vantora"

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# One table; BENCH_ARGS passes more options, e.g. BENCH_ARGS=--benchmark_filter=SaveDay
bench: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/vantora_bench --benchmark_counters_tabular=true $(BENCH_ARGS)

test-asan:
	$(MAKE) test BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_ARGS=-DVANTORA_SANITIZE=ON

FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORA_FUZZ=ON \
		-DVANTORA_TESTS=OFF >/dev/null
	@cmake --build build-fuzz --target fuzz_numbers
	@mkdir -p build-fuzz/corpus
	build-fuzz/fuzz_numbers -max_total_time=$(FUZZ_SECONDS) -max_len=64 build-fuzz/corpus fuzz/seeds

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz
