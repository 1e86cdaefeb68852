# Entry points: `make example` builds and runs an example schedule; `make test` builds and runs
# every test with AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes the statement
# parser for 30 seconds; `make build` builds only.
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

test: deps
	cmake -S . -B build/test -G Ninja -DQOR_SANITIZE=ON
	cmake --build build/test
	ctest --test-dir build/test --output-on-failure -j4
	tests/lang/run_fuzz.sh 30 build/fuzz

clean:
	rm -rf build
