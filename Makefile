# The front door. `make run` starts the program, `make test` runs every test.
# Both install missing Debian packages first (scripts/install-deps.sh).

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
ifeq ($(WERROR),1)
CMAKE_ARGS += -DLUMORA_WERROR=ON
endif

.PHONY: all deps configure build run test bench asan tsan fuzz format format-check lint package clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only the program and what it needs is built.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target lumora-ai
	./$(BUILD)/bin/lumora-ai

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# The Debian package (CPack) of the program and what it installs, into
# $(BUILD)/lumora-ai_*.deb; only what the package holds is built.
package: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target lumora-ai webview_loader art packaging_files
	cd $(BUILD) && cpack --config CPackConfig.cmake

bench: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	./scripts/run-benchmarks.sh $(BUILD)

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON -DLUMORA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) -L unit -j $(JOBS) --output-on-failure

# The skinned hints' show and hide threads under ThreadSanitizer (clang):
# only the stress test and the libraries it links are built.
TSAN_TESTS ?= skin_hint_stress_tests
tsan: deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_TSAN=ON -DLUMORA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	for t in $(TSAN_TESTS); do \
		TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./$(TSAN_BUILD)/tests/$$t || exit 1; \
	done

# A fuzz target under libFuzzer with AddressSanitizer and UBSan (clang), for
# FUZZ_TIME seconds, with its seed corpus: the PNG codec (png_codec_fuzz, the
# default) and the PNG image class (png_image_fuzz), both on PngSuite; the INI
# text of the safe INI file (ini_fuzz) on tests/fuzz/ini-seeds; the GIF
# picture (gif_image_fuzz) on the rendered loading animation; the form reader
# (form_reader_fuzz) and the text form parser and converters (form_text_fuzz)
# on the seeds in tests/fuzz/seeds; colour texts (color_name_fuzz: names,
# integer notations, the named-colour registry) on tests/fuzz/seeds/color_name;
# RDG picture text and animation scripts (rdg_text_fuzz) on
# tests/fuzz/seeds/rdg_text; skin sets (skin_set_fuzz: up to four skin
# files split at form feeds, reloaded twice) on tests/fuzz/seeds/skin_set;
# skin text values (skin_text_fuzz: a pair applied, dumped, pasted back) on
# tests/fuzz/seeds/skin_text; mini-HTML markup (html_markup_fuzz: measured,
# hit-tested and painted, the two passes compared) on
# tests/fuzz/seeds/html_markup; the addresses pages hand the browser
# (web_address_fuzz: hosts, origins, new windows, permissions) on
# tests/fuzz/seeds/web_address.
FUZZ_BUILD  ?= build-fuzz
FUZZ_TIME   ?= 600
FUZZ_TARGET ?= png_codec_fuzz
FUZZ_TARGETS = png_codec_fuzz png_image_fuzz ini_fuzz gif_image_fuzz form_reader_fuzz form_text_fuzz color_name_fuzz rdimg_options_fuzz rdg_text_fuzz skin_value_fuzz skin_set_fuzz skin_text_fuzz html_markup_fuzz web_address_fuzz
FUZZ_SEEDS_png_codec_fuzz   = ../shared/testdata/pngsuite/png
FUZZ_SEEDS_png_image_fuzz   = ../shared/testdata/pngsuite/png
FUZZ_SEEDS_ini_fuzz         = tests/fuzz/ini-seeds
FUZZ_SEEDS_gif_image_fuzz   = $(FUZZ_BUILD)/resources/art/gif-seeds
FUZZ_SEEDS_form_reader_fuzz = tests/fuzz/seeds/form_reader
FUZZ_SEEDS_form_text_fuzz   = tests/fuzz/seeds/form_text
FUZZ_SEEDS_color_name_fuzz  = tests/fuzz/seeds/color_name
FUZZ_SEEDS_rdimg_options_fuzz = tests/fuzz/seeds/rdimg_options
FUZZ_SEEDS_rdg_text_fuzz    = tests/fuzz/seeds/rdg_text
FUZZ_SEEDS_skin_value_fuzz  = tests/fuzz/seeds/skin_value
FUZZ_SEEDS_skin_set_fuzz    = tests/fuzz/seeds/skin_set
FUZZ_SEEDS_skin_text_fuzz   = tests/fuzz/seeds/skin_text
FUZZ_SEEDS_html_markup_fuzz = tests/fuzz/seeds/html_markup
FUZZ_SEEDS_web_address_fuzz = tests/fuzz/seeds/web_address
FUZZ_SEED_TARGET = $(if $(filter gif_image_fuzz,$(FUZZ_TARGET)),art)
fuzz: deps
	@case " $(FUZZ_TARGETS) " in *" $(FUZZ_TARGET) "*) ;; *) echo "FUZZ_TARGET is one of: $(FUZZ_TARGETS)"; exit 2;; esac
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_FUZZ=ON -DLUMORA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGET) $(FUZZ_SEED_TARGET)
	mkdir -p $(FUZZ_BUILD)/corpus/$(FUZZ_TARGET:_fuzz=)
	./$(FUZZ_BUILD)/fuzz/$(FUZZ_TARGET) -max_total_time=$(FUZZ_TIME) -rss_limit_mb=2048 \
		$(FUZZ_BUILD)/corpus/$(FUZZ_TARGET:_fuzz=) $(FUZZ_SEEDS_$(FUZZ_TARGET))

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails when a tracked C++ file differs from what .clang-format makes of it.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# clang-tidy over the C++ files changed against main (LINT_BASE), or over the
# whole tree with LINT_ALL=1; see scripts/lint.sh.
lint: $(BUILD)/build.ninja
	BUILD=$(BUILD) JOBS=$(JOBS) ./scripts/lint.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
