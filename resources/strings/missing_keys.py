#!/usr/bin/env python3
"""Lists the interface texts a language folder lacks, compared with English.

    resources/strings/missing_keys.py            # every folder
    resources/strings/missing_keys.py fr uk      # some folders
    resources/strings/missing_keys.py --json fr  # the missing entries as JSON, English text filled in,
                                                 # ready to translate and merge into fr.lproj

It also names keys a folder has that English lacks, and plural texts whose forms differ from the
language's (ICU's categories). The exit status is 1 when anything is missing or extra.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent
PLURAL_FORMS = {
    'en': {'one', 'other'}, 'de': {'one', 'other'}, 'tr': {'one', 'other'},
    'ru': {'one', 'few', 'many', 'other'}, 'uk': {'one', 'few', 'many', 'other'},
    'es': {'one', 'many', 'other'}, 'es-419': {'one', 'many', 'other'}, 'es-ES': {'one', 'many', 'other'},
    'es-MX': {'one', 'many', 'other'}, 'fr': {'one', 'many', 'other'}, 'it': {'one', 'many', 'other'},
    'ja': {'other'}, 'ko': {'other'}, 'zh-Hans': {'other'},
}


def load(folder, name='Localizable.json'):
    path = ROOT / f'{folder}.lproj' / name
    return json.loads(path.read_text(encoding='utf-8')) if path.exists() else {}


def main(argv):
    as_json = '--json' in argv
    wanted = [a for a in argv if not a.startswith('--')]
    folders = wanted or sorted(p.stem for p in ROOT.glob('*.lproj') if p.stem != 'en')
    english = load('en')
    english_services = load('en', 'Services.json')
    problems = 0
    for folder in folders:
        table = load(folder)
        services = load(folder, 'Services.json')
        missing = [k for k in english if k not in table]
        extra = [k for k in table if k not in english]
        missing_services = [k for k in english_services if k not in services]
        forms = PLURAL_FORMS.get(folder)
        wrong_forms = [k for k, v in table.items()
                       if isinstance(v, dict) and forms is not None and set(v) != forms]
        problems += len(missing) + len(extra) + len(missing_services) + len(wrong_forms)
        if as_json:
            print(json.dumps({k: english[k] for k in missing}, ensure_ascii=False, indent=2))
            continue
        if not (missing or extra or missing_services or wrong_forms):
            print(f'{folder}: complete')
            continue
        for key in missing:
            print(f'{folder}: missing {key}: {json.dumps(english[key], ensure_ascii=False)}')
        for key in missing_services:
            print(f'{folder}: missing in Services.json {key}')
        for key in extra:
            print(f'{folder}: extra {key} (English lacks it)')
        for key in wrong_forms:
            print(f'{folder}: plural forms of {key} are {sorted(table[key])}, the language has {sorted(forms)}')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
