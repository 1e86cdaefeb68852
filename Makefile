# Entry points: `make example` builds and runs an example schedule; `make test` checks that every
# source file is formatted (scripts/check-format.sh), then builds and runs every test twice, with
# AddressSanitizer and UndefinedBehaviorSanitizer and in the optimized Release configuration
# (where faults that only optimization shows come out), both with warnings as errors, then runs
# each fuzz target for a short while; `make build` builds only.
.PHONY: deps build example test clean

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF
	cmake --build build/release

example: build
	cd examples && ../build/release/bin/qor --work . branch_office.qor && \
	  awk -v columns=act,task,days,E_START,E_FINISH,L_START,L_FINISH,T_FLOAT \
	      -f print_table.awk branch_office_schedule.csv && \
	  ../build/release/bin/qor --work . renovation.qor && \
	  awk -v columns=task,days,carpenter,electrician,E_START,E_FINISH,S_START,S_FINISH \
	      -f print_table.awk renovation_schedule.csv

# The sanitizer build keeps line tables for its reports (-g1) but not the full debug information,
# which cost time and no check; the benchmarks are built (with warnings as errors) in the Release
# configuration, where they are meant to run. Tests run one per core.
JOBS := $(shell nproc)

test: deps
	scripts/check-format.sh
	cmake -S . -B build/test -G Ninja -DQOR_SANITIZE=ON -DQOR_WERROR=ON -DQOR_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
	cmake --build build/test
	ctest --test-dir build/test --output-on-failure -j$(JOBS)
	cmake -S . -B build/test-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_WERROR=ON
	cmake --build build/test-release
	ctest --test-dir build/test-release --output-on-failure -j$(JOBS)
	QOR_FUZZ_JOBS=$(JOBS) tests/run_fuzz.sh 20 build/fuzz

clean:
	rm -rf build
