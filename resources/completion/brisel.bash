# bash completion for brisel, brisel-bar and brisel-app.
#
# The commands, their options and the values an option takes are read from
# the programs' own --help, for the commands typed so far, so what is offered
# always matches the installed programs. Saved place names come from
# `brisel-app places --names`. zsh and fish run this file with the words
# typed so far, the last being the one to complete, and get the offers back
# one a line.

# The help of a program's command, in the untranslated words this file reads.
_brisel_help() {
    LC_ALL=C.UTF-8 LANGUAGE= command "$@" --help 2>/dev/null
}

# The entries of one block ("Options", "Subcommands", "Positionals") of the
# help on standard input, one a line as TERM<tab>DESCRIPTION. An entry's
# description starts in column 31; a longer term puts it on the next line.
_brisel_entries() {
    awk -v want="$1" '
        function flush() { if (term != "") print term "\t" desc; term = "" }
        /^[^ ].*:$/ { flush(); block = substr($0, 1, length($0) - 1); next }
        /^$/ { flush(); block = ""; next }
        block != want { next }
        /^  [^ ]/ {
            flush()
            whole = substr($0, 3)
            term = substr($0, 3, 28); sub(/ +$/, "", term)
            desc = substr($0, 31)
            next
        }
        /^   / { term = whole; desc = $0; sub(/^ +/, "", desc) }
        END { flush() }'
}

# The values an entry's TERM<tab>DESCRIPTION offers, one a line: the choices
# in its type ("TEXT:{now,cities}"), or a list the description ends with
# ("Weather kind: clear, rain, snow").
_brisel_values() {
    local term=${1%%$'\t'*} desc=${1#*$'\t'}
    if [[ $term =~ \{([^}]*)\} ]]; then
        tr ',' '\n' <<<"${BASH_REMATCH[1]}"
    elif [[ $desc =~ :\ ([A-Za-z]+(,\ [A-Za-z]+)+)$ ]]; then
        sed 's/, /\n/g' <<<"${BASH_REMATCH[1]}"
    fi
}

# The offers for words[cword] of the command line in words, one a line.
_brisel_offers() {
    local -a words=("${@:1:$# - 1}")
    local cword=${*: -1}
    local cur=${words[cword]} prev=${words[cword - 1]}
    local program=${words[0]} help i entry
    local -a path=() subcommands
    help=$(_brisel_help "$program") || return
    # Each typed word that names a subcommand of the command so far goes one
    # command deeper.
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -* ]] && continue
        mapfile -t subcommands < <(_brisel_entries Subcommands <<<"$help" | cut -f1)
        local sub
        for sub in "${subcommands[@]}"; do
            if [[ $sub == "${words[i]}" ]]; then
                path+=("$sub")
                help=$(_brisel_help "$program" "${path[@]}") || return
                break
            fi
        done
    done

    local IFS=$'\n'
    local -a offers=()
    # The value of the option just typed.
    if [[ $prev == -* ]]; then
        while IFS= read -r entry; do
            local names=${entry%%[ $'\t']*}
            [[ ",$names," == *",$prev,"* ]] || continue
            local term=${entry%%$'\t'*}
            # A flag takes no value: its term is its names alone.
            [[ $term == *" "* && ${term#* } != Needs:* && ${term#* } != Excludes:* ]] || break
            offers=($(_brisel_values "$entry"))
            if ((${#offers[@]} == 0)); then
                [[ $entry == *TEXT* ]] && compgen -f -- "$cur"
                return 0
            fi
            compgen -W "${offers[*]}" -- "$cur"
            return 0
        done < <(_brisel_entries Options <<<"$help")
    fi

    if [[ $cur == -* ]]; then
        offers=($(_brisel_entries Options <<<"$help" | cut -f1 | cut -d' ' -f1 | tr ',' '\n'))
    else
        offers=($(_brisel_entries Subcommands <<<"$help" | cut -f1))
        while IFS= read -r entry; do
            if [[ ${entry%% *} == "ID|NAME" ]]; then
                offers+=($(command "$program" places --names 2>/dev/null))
            else
                offers+=($(_brisel_values "$entry"))
            fi
        done < <(_brisel_entries Positionals <<<"$help")
    fi
    compgen -W "${offers[*]}" -- "$cur"
    return 0
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    # Run, not sourced: the words are the arguments.
    _brisel_offers "$@" "$(($# - 1))"
    exit
fi

_brisel() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi
    local IFS=$'\n'
    COMPREPLY=($(_brisel_offers "${words[@]:0:cword + 1}" "$cword"))
    # A name of several words stays one argument.
    COMPREPLY=("${COMPREPLY[@]// /\\ }")
}

complete -F _brisel brisel brisel-bar brisel-app
