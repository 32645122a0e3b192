# Quick start: `make demo` runs the main job, `make test` runs every test (release and sanitizer).
.PHONY: deps build demo test test-release test-sanitize bench clean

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

test: test-release test-sanitize

bench: build
	scripts/run-benchmarks build/release

clean:
	rm -rf build
