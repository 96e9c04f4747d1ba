# Orvane AI Masaüstü — set-up, build and test entry points.
#   make run    installs what is missing, builds, starts the program
#   make test   installs what is missing, builds, runs every suite
.PHONY: deps ui build run test test-cpp test-asan test-ui test-e2e bench fuzz package release clean

JOBS ?= $(shell nproc)

deps:
	@bash scripts/deps.sh

ui: deps
	@bash scripts/build-ui.sh

build: ui
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target orvane

run: build
	@bash scripts/run.sh

test: deps
	@bash scripts/test.sh

bench: ui
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@bash scripts/bench.sh

package: ui
	@bash packaging/make.sh package

release: ui
	@bash packaging/make.sh release

clean:
	rm -rf build ui/dist

fuzz:
	@bash scripts/fuzz.sh
