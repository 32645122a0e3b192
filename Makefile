# Quick start: `make demo` runs the main job, `make test` runs every test in the sanitizer build,
# then the fuzz and thread-sanitizer builds.
.PHONY: deps build demo test test-release test-sanitize test-fuzz test-tsan bench clean

deps:
	scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

# The demo builds only the programs it runs, not the suites and benchmarks.
DEMO_TARGETS := studio clipwright take_generator humanoid_generator fake_tracking_service fake_web_account

demo: deps
	cmake --preset release
	cmake --build --preset release --target $(DEMO_TARGETS)
	scripts/quickstart build/release

test-release: build
	ctest --preset release

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

# The libFuzzer entry points (clang): each runs a short seeded smoke and its saved reproducers.
test-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz

# ThreadSanitizer over the suites that run work on pool threads (parallel-for, pose, solvers,
# the rasteriser's bands).
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

# Every suite runs once, in the sanitizer build, which also compiles the benchmarks; the optimised
# build and its suites are left to `make build` and `make test-release`, which keeps the whole run
# inside the CI's time.
test: test-sanitize test-fuzz test-tsan

# Every Google Benchmark program of bench/, one after the other, in the optimised build.
bench: build
	@for program in build/release/bench/bench_*; do echo "== $$program"; "$$program" || exit 1; done

clean:
	rm -rf build
