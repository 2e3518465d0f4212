#!/usr/bin/env bash
# Writes the man page of a Tastoria command-line program from its own --help, so the page and
# the program never disagree: the program's help is the one source.
#   make-man.sh PROGRAM NAME SUMMARY VERSION OUT
# The top-level help becomes the page: its first "usage:" lines the synopsis, every line that
# ends in ":" at the left margin a section of its own. Each command it lists under "Commands:"
# (two blanks, the name, the summary) gets a subsection with that command's --help.
set -euo pipefail
program=$1 name=$2 summary=$3 version=$4 out=$5

# Roff treats a backslash, and a line starting with "." or "'", specially.
escape() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }

help=$("$program" --help)
upper=$(tr '[:lower:]-' '[:upper:]-' <<<"$name")
{
    echo ".TH $upper 1 \"\" \"Tastoria $version\" \"Tastoria manual\""
    echo ".SH NAME"
    echo "$name \\- $(escape <<<"$summary")"
    echo ".SH SYNOPSIS"
    echo ".nf"
    section=synopsis
    commands=()
    while IFS= read -r line; do
        if [[ $line =~ ^[A-Za-z][^:]*:$ && $section != "" ]]; then
            title=${line%:}
            echo ".fi"
            echo ".SH $(tr '[:lower:]' '[:upper:]' <<<"$title" | escape)"
            echo ".nf"
            section=$title
            continue
        fi
        if [[ $section == synopsis && -z $line ]]; then
            echo ".fi"
            echo ".SH DESCRIPTION"
            echo ".nf"
            section=description
            continue
        fi
        if [[ ${section,,} == *commands* && $line =~ ^\ \ ([a-z][a-z0-9-]*)\ \  ]]; then
            commands+=("${BASH_REMATCH[1]}")
        fi
        escape <<<"$line"
    done <<<"$help"
    echo ".fi"
    if [ ${#commands[@]} -gt 0 ]; then
        echo ".SH COMMAND DETAILS"
        for command in "${commands[@]}"; do
            echo ".SS $command"
            echo ".nf"
            "$program" "$command" --help | escape
            echo ".fi"
        done
    fi
} >"$out.tmp"
mv "$out.tmp" "$out"
