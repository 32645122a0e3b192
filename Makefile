# Quick start: `make demo` runs the main job, `make test` runs every test (release, sanitizer
# and fuzz builds).
.PHONY: deps build demo test test-release test-sanitize test-fuzz bench clean

deps:
	scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

demo: build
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

test: test-release test-sanitize test-fuzz

bench: build
	scripts/run-benchmarks build/release

clean:
	rm -rf build
